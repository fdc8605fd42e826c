# Included by a tests/ folder: its test_*.cpp files, with its support_*.cpp,
# make one GoogleTest program named after the folder (tests/engine/core/merge
# gives engine_core_merge_tests), linked with the libraries in DVX_TEST_LIBS and
# labelled with DVX_TEST_LABELS (default "unit"). CTest still runs every
# test case in a process of its own; one program per folder rather than
# per file spares the build two hundred links.
#
# Everything a test file defines lives in a namespace named after the
# file, so files of one folder cannot collide, also where they are compiled
# together (cmake/TestBatches.cmake). A file that replaces one of the
# library's own routines with a definition of the same name (a recorder in
# place of the work-file layer, say) would replace it for the whole
# program: such a file is named in DVX_TEST_APART and gets a program of its
# own, <folder>_<file>, with the same libraries. A file that must define
# something else at global scope is named in DVX_TEST_UNBATCHED: it stays
# in the folder's program, compiled alone.
#
# Files named in DVX_TEST_SHARED are taken in by other programs as well
# (the same tests against other code): they are compiled once, into the
# object library <folder>_shared_tests, which the folder's program links.
#
# Afterwards DVX_TEST_TARGETS names the targets that compile the folder's
# files (its programs, and <folder>_shared_tests), for the definitions
# and dependencies the folder's CMakeLists.txt adds, and
# _dvx_tests lists the folder's test files.
file(GLOB _dvx_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
file(GLOB _dvx_test_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp)
file(RELATIVE_PATH _dvx_rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
string(REPLACE "/" "_" _dvx_prefix "${_dvx_rel}")
set(_dvx_together)
set(_dvx_shared)
set(DVX_TEST_TARGETS)
foreach(_src ${_dvx_tests})
  get_filename_component(_name ${_src} NAME_WE)
  if(_name IN_LIST DVX_TEST_SHARED)
    list(APPEND _dvx_shared ${_src})
  elseif(_name IN_LIST DVX_TEST_APART)
    set_property(GLOBAL APPEND PROPERTY DVX_TEST_FILES_ALONE ${_src})
    dvx_add_gtest(${_dvx_prefix}_${_name}
      SOURCES ${_src} ${_dvx_test_support}
      LIBS ${DVX_TEST_LIBS}
      LABELS ${DVX_TEST_LABELS})
    list(APPEND DVX_TEST_TARGETS ${_dvx_prefix}_${_name})
  else()
    list(APPEND _dvx_together ${_src})
  endif()
endforeach()
set(_dvx_shared_lib)
if(_dvx_shared)
  set(_dvx_shared_lib ${_dvx_prefix}_shared_tests)
  dvx_add_test_objects(${_dvx_shared_lib} SOURCES ${_dvx_shared} LIBS ${DVX_TEST_LIBS})
  list(APPEND DVX_TEST_TARGETS ${_dvx_shared_lib})
endif()
if(_dvx_together OR _dvx_shared)
  dvx_add_gtest(${_dvx_prefix}_tests
    SOURCES ${_dvx_together} ${_dvx_test_support}
    LIBS ${_dvx_shared_lib} ${DVX_TEST_LIBS}
    LABELS ${DVX_TEST_LABELS})
  list(APPEND DVX_TEST_TARGETS ${_dvx_prefix}_tests)
endif()
unset(DVX_TEST_APART)
unset(DVX_TEST_SHARED)
unset(DVX_TEST_UNBATCHED)
