# How the test files of a program are put together for the compiler
# (dvx_test_batches, called by dvx_add_gtest and dvx_add_test_objects).
#
# A test program's test_*.cpp files are compiled several to a compiler run
# by CMake's unity build, DVX_TEST_BATCH_SIZE of them to a batch in the
# order of the program's sources: the files of a folder instantiate the
# same GoogleTest and standard templates and load the same precompiled
# header, and compiled one by one they spent most of their time doing that
# again. Which files share a batch depends on nothing but that order, and
# an edit to a test file rebuilds its batch without configuring again.
#
# A batch cannot change what a name means in any of its files because every
# test file keeps its file-scope code in a namespace named after the file
# (tests/engine/core/merge/test_merge_runs.cpp: namespace test_merge_runs
# { namespace { ... } }), has no using-directive outside it, and #undefs at
# its end the macros it defines. The test test_file_namespaces
# (tests/batches) checks every test file for that.
#
# Compiled alone, outside the batches:
#   - the files other than test_*.cpp (support_*.cpp, a program's own main);
#   - a file its folder names in DVX_TEST_UNBATCHED (set before including
#     cmake/TestFolder.cmake, or before its dvx_add_gtest): one that must
#     define something at global scope, such as a gtest PrintTo for a type
#     of the global namespace or an extern "C" definition;
#   - a file named in DVX_TEST_APART has a program of its own anyway (it
#     replaces a routine of the library, cmake/TestFolder.cmake).
# Both lists are exempt from test_file_namespaces (the global property
# DVX_TEST_FILES_ALONE collects them). -DDVX_TEST_BATCHES=OFF compiles
# every test file alone, which is handier while editing one.
option(DVX_TEST_BATCHES "Compile test files several to a compiler run" ON)
set(DVX_TEST_BATCH_SIZE 8 CACHE STRING "Test files compiled in one compiler run (DVX_TEST_BATCHES)")

# dvx_test_batches(target file...)
# Batches the test_*.cpp files among `file...`, the sources of `target`,
# as described above.
function(dvx_test_batches target)
  set(_count 0)
  foreach(_src ${ARGN})
    if(_src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(_file ${_src} NAME)
    get_filename_component(_name ${_src} NAME_WE)
    if(_file MATCHES "^test_.*\\.cpp$" AND NOT _name IN_LIST DVX_TEST_UNBATCHED)
      math(EXPR _count "${_count} + 1")
      continue()
    endif()
    set_source_files_properties(${_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    if(_file MATCHES "^test_.*\\.cpp$")
      get_filename_component(_path ${_src} ABSOLUTE)
      set_property(GLOBAL APPEND PROPERTY DVX_TEST_FILES_ALONE ${_path})
    endif()
  endforeach()
  if(DVX_TEST_BATCHES AND _count GREATER 1)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${DVX_TEST_BATCH_SIZE})
  endif()
endfunction()
