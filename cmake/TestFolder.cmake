# Included by a tests/ folder: every test_*.cpp in it becomes one GoogleTest
# program, linked with the libraries in DVX_TEST_LIBS and labelled with
# DVX_TEST_LABELS (default "unit").
file(GLOB _dvx_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
file(GLOB _dvx_test_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp)
file(RELATIVE_PATH _dvx_rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
string(REPLACE "/" "_" _dvx_prefix "${_dvx_rel}")
foreach(_src ${_dvx_tests})
  get_filename_component(_name ${_src} NAME_WE)
  dvx_add_gtest(${_dvx_prefix}_${_name}
    SOURCES ${_src} ${_dvx_test_support}
    LIBS ${DVX_TEST_LIBS}
    LABELS ${DVX_TEST_LABELS})
  target_include_directories(${_dvx_prefix}_${_name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/tests)
endforeach()
