# Helpers shared by every folder's CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/TestBatches.cmake)

# dvx_add_module(name SOURCES ... LIBS ...)
# A run-time loaded shared object (engine or plug-in). Its file is named
# <name>.so without the lib prefix: the loader maps a logical name such as
# "dvxntfs.dll" to the file dvxntfs.so.
function(dvx_add_module name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
endfunction()

# dvx_test_programs(LABELS label... PROGRAMS target...)
# Every test label has a build target, dvx_tests_<label>, that builds the
# programs its tests run (and, through their dependencies, whatever those
# start or load). A stage of test.sh that runs only some labels builds only
# their targets: `cmake --build DIR --target dvx_tests_unit` and then
# `ctest --test-dir DIR -L unit`.
function(dvx_test_programs)
  cmake_parse_arguments(A "" "" "LABELS;PROGRAMS" ${ARGN})
  foreach(_label ${A_LABELS})
    if(NOT TARGET dvx_tests_${_label})
      add_custom_target(dvx_tests_${_label})
    endif()
    add_dependencies(dvx_tests_${_label} ${A_PROGRAMS})
  endforeach()
endfunction()

# dvx_test_code(target)
# How a test program's own files are compiled: with the tree's folders
# to include from (the root, include/ and tests/). In the optimised builds
# they get -Og and line tables only (-g1) instead of the build type's -O2
# and full debug information: the code under test is built apart, in its
# libraries, with the build type's flags, and the test files (long bodies
# of assertions, each expanded into branches and messages) took twice as
# long to compile otherwise, half of the whole build. A failing test's
# backtrace still names files and lines; a Debug build gives the variables.
# Built by clang (the sanitizer build), the test files keep two habits
# clang warns about: string literals joined on purpose in a list of cases
# ("a\x01" "b"), and fixture lambdas that capture `this` although the
# helper they call needs no fixture.
function(dvx_test_code target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>
    $<$<CONFIG:RelWithDebInfo>:-g1>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-string-concatenation -Wno-unused-lambda-capture)
  endif()
endfunction()

# dvx_test_headers(target [QT])
# The test programs share one precompiled header of GoogleTest and the
# standard headers most tests include (tests/support/test_pch.h): parsing
# them is a third of the time a test file takes to compile. The widget
# tests, compiled as Qt wants them (position-independent code, which a
# precompiled header must match), share a second one that adds the Qt
# headers they use (tests/support/test_pch_qt.h).
# GCC 12 optimises code from a precompiled header differently and then
# reports false overflows inside std::string's inlined copies (the family
# of GCC bug 105651, see the top CMakeLists.txt): those warnings are off
# for the test programs there.
function(dvx_test_headers target)
  cmake_parse_arguments(A "QT" "" "" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  if(A_QT)
    set(_owner dvx_test_pch_qt)
    set(_header ${CMAKE_SOURCE_DIR}/tests/support/test_pch_qt.h)
  else()
    set(_owner dvx_test_pch)
    set(_header ${CMAKE_SOURCE_DIR}/tests/support/test_pch.h)
  endif()
  if(NOT TARGET ${_owner})
    # The header's owner is a one-file object library compiled exactly as
    # a test program's files are (a position-independent executable's
    # code, or Qt's position-independent code).
    set(_src ${CMAKE_BINARY_DIR}/tests/${_owner}.cpp)
    file(WRITE ${_src}.in "// The owner of the test programs' precompiled header.\n")
    configure_file(${_src}.in ${_src} COPYONLY)
    add_library(${_owner} OBJECT ${_src})
    target_link_libraries(${_owner} PRIVATE GTest::gtest)
    if(A_QT)
      find_package(Qt6 REQUIRED COMPONENTS Widgets)
      target_link_libraries(${_owner} PRIVATE Qt6::Widgets)
    else()
      set_target_properties(${_owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${_owner} PRIVATE -fPIE)
    endif()
    dvx_test_code(${_owner})
    target_precompile_headers(${_owner} PRIVATE ${_header})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_owner})
endfunction()

# dvx_private_environment(target)
# The test program `target` enters the tests' private environment before
# main (tests/support/private_environment.h): the caller's DRAVO_*,
# DVDBG_* and DRAVONIX_* variables and locale are scrubbed, and a fresh
# folder holds its home, its temporary folder and its machine store, so no
# test reads the stores, history or settings of the machine or of the user
# who runs it. The code is compiled once, position-independent, for every
# kind of test program.
function(dvx_private_environment target)
  if(NOT TARGET dvx_private_environment)
    add_library(dvx_private_environment OBJECT ${CMAKE_SOURCE_DIR}/tests/support/private_environment.cpp)
    target_include_directories(dvx_private_environment PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    set_target_properties(dvx_private_environment PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:dvx_private_environment>)
endfunction()

# dvx_add_test_objects(name SOURCES ... LIBS ...)
# Test files compiled once, as a test program's files are, for more than
# one test program (the same tests built against other code): a program
# takes them in by linking `name`.
function(dvx_add_test_objects name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCES})
  dvx_test_batches(${name} ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS} GTest::gtest)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${name} PRIVATE -fPIE)
  dvx_test_code(${name})
  dvx_test_headers(${name})
endfunction()

# dvx_add_gtest(name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...]
#               [TIMEOUT seconds] [TEST_SUFFIX suffix] [OWN_MAIN] [QT])
# A GoogleTest program registered with CTest case by case; each case runs
# in a process of its own, in a private environment of its own
# (dvx_private_environment). Its tests are listed when ctest runs (not at
# build time), so a build that skips the program skips listing it too.
# TIMEOUT: the time limit of each test (CTest's default otherwise).
# OWN_MAIN: a source brings main() (the widget tests make their
# QApplication there). QT: the program is compiled as Qt code.
function(dvx_add_gtest name)
  cmake_parse_arguments(A "OWN_MAIN;QT" "TEST_SUFFIX;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  dvx_test_batches(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest)
  if(NOT A_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  dvx_private_environment(${name})
  dvx_test_code(${name})
  if(A_QT)
    dvx_test_headers(${name} QT)
  else()
    dvx_test_headers(${name})
    # CTest starts a test program once for each of its cases, and under
    # the sanitizers a large program spent most of its start relocating
    # its data (the sanitizers' records of every global and every checked
    # operation): linked position-dependent, it has nothing to relocate.
    # (The Qt programs stay as Qt wants its users, position-independent.)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    TEST_SUFFIX "${A_TEST_SUFFIX}"
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
  # The labels, the environment and the time limit are given to the listed
  # tests by a file CTest reads after the listing: passed through
  # gtest_discover_tests, a property of several values would lose all but
  # its first.
  set(_properties "LABELS \"${A_LABELS}\" ENVIRONMENT \"${A_ENVIRONMENT}\"")
  if(A_TIMEOUT)
    string(APPEND _properties " TIMEOUT ${A_TIMEOUT}")
  endif()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${_file}
    "foreach(_test IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${_test}\" PROPERTIES ${_properties})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
  dvx_test_programs(LABELS ${A_LABELS} PROGRAMS ${name})
endfunction()
