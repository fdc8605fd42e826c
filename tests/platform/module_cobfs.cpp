// Stand-in shared objects for the loader tests: each reports the number it
// was built with through dvx_test_module_id and, unless built without one,
// a COBOL file system run-time version through COBFS_GET_VER.
#define DVX_TEST_EXPORT extern "C" __attribute__((visibility("default")))

DVX_TEST_EXPORT int dvx_test_module_id() { return DVX_TEST_MODULE_ID; }

#ifdef DVX_TEST_VERSION
DVX_TEST_EXPORT int COBFS_GET_VER() { return DVX_TEST_VERSION; }
#endif
