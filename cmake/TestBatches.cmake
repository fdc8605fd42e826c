# How the test files of a program are put together for the compiler
# (dvx_test_batches, called by dvx_add_gtest): several files that cannot
# change what a name means in one another are compiled as one.

# dvx_test_names(file out)
# What a test file declares at file scope and what names it mentions, for
# dvx_test_batches. The declarations are read from the lines that start in
# the first column, as every file here writes them (inside its anonymous
# namespace or not). Sets in the caller:
#   <out>_own        the types, enumerators, functions, variables and
#                    constants it defines (a macro gives "#define")
#   <out>_borrowed   the names it takes from elsewhere by a
#                    using-declaration or a namespace alias, as name=what
#   <out>_directives its using-directives
#   <out>_words      ";name;name;...;" every name its code mentions other
#                    than after ".", "->" or "::" (comments and string
#                    literals left out)
function(dvx_test_names file out)
  set(_id "[A-Za-z_][A-Za-z0-9_]*")
  set(_own)
  set(_borrowed)
  set(_directives)
  set(_in_enum FALSE)
  file(STRINGS ${file} _lines)
  foreach(_line IN LISTS _lines)
    if(_in_enum)
      if(_line MATCHES "^}")
        set(_in_enum FALSE)
      elseif(_line MATCHES "^[ \t]*(${_id})")
        list(APPEND _own ${CMAKE_MATCH_1})
      endif()
    elseif(NOT _line MATCHES "^[A-Za-z_#]")
    elseif(_line MATCHES "^#define")
      list(APPEND _own "#define")
    elseif(_line MATCHES "^#")
    elseif(_line MATCHES "^(struct|class|union|enum class|enum struct|enum) +(${_id})")
      list(APPEND _own ${CMAKE_MATCH_2})
      # An unscoped enumeration's enumerators are names of the file scope.
      if(CMAKE_MATCH_1 STREQUAL "enum" AND _line MATCHES "{(.*)")
        set(_body "${CMAKE_MATCH_1}")
        if(_body MATCHES "^([^}]*)}")
          string(REGEX MATCHALL "(^|,)[ \t]*${_id}" _items "${CMAKE_MATCH_1}")
          foreach(_item IN LISTS _items)
            string(REGEX MATCH "${_id}" _item "${_item}")
            list(APPEND _own ${_item})
          endforeach()
        else()
          set(_in_enum TRUE)
        endif()
      endif()
    elseif(_line MATCHES "^using namespace +([A-Za-z0-9_:]+)")
      list(APPEND _directives ${CMAKE_MATCH_1})
    elseif(_line MATCHES "^namespace +(${_id}) *= *([A-Za-z0-9_:]+)")
      list(APPEND _borrowed "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
    elseif(_line MATCHES "^using +(${_id}) *=")
      list(APPEND _own ${CMAKE_MATCH_1})
    elseif(_line MATCHES "^using +([A-Za-z0-9_:]*::)?(${_id}) *[;\\]")
      list(APPEND _borrowed "${CMAKE_MATCH_2}=${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    else()
      # The first name followed by what follows the name of a function or
      # a variable in its definition; all-capitals names are macros in use
      # (TEST, TEST_F, INSTANTIATE_TEST_SUITE_P ...).
      string(REGEX MATCH "${_id} *[[(={]" _found "${_line}")
      string(REGEX REPLACE " *[[(={]$" "" _found "${_found}")
      if(_found AND NOT _found MATCHES "^[A-Z0-9_]+$"
         AND NOT _found MATCHES "^(namespace|extern|static_assert|template)$")
        list(APPEND _own ${_found})
      endif()
    endif()
  endforeach()
  foreach(_list _own _borrowed _directives)
    list(REMOVE_DUPLICATES ${_list})
  endforeach()
  list(SORT _directives)

  file(READ ${file} _text)
  # String and character literals, whichever opens first.
  string(REGEX REPLACE "\"([^\"\\\n]|\\\\.)*\"|'([^'\\\n]|\\\\.)*'" "\"\"" _text "${_text}")
  string(REGEX REPLACE "//[^\n]*" "" _text "${_text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " _text "${_text}")
  string(REGEX MATCHALL "(\\.|->|::)?[ \t\n]*${_id}" _all "${_text}")
  set(_words)
  foreach(_word IN LISTS _all)
    if(NOT _word MATCHES "^(\\.|->|::)")
      string(STRIP "${_word}" _word)
      list(APPEND _words ${_word})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _words)
  string(JOIN ";" _words ${_words})

  set(${out}_own "${_own}" PARENT_SCOPE)
  set(${out}_borrowed "${_borrowed}" PARENT_SCOPE)
  set(${out}_directives "${_directives}" PARENT_SCOPE)
  set(${out}_words ";${_words};" PARENT_SCOPE)
endfunction()

# dvx_test_batches(target file...)
# Compiles a test program's files several to a compiler run (a unity
# build): the files of a folder instantiate the same GoogleTest and
# standard templates and load the same precompiled header, and compiled
# one by one they spent most of their time doing that again. Files go
# together, up to eight, only where that cannot change what a name means
# in any of them: no name that one declares at file scope or takes from
# elsewhere is mentioned by another (as a name of its own code, not after
# ".", "->" or "::"), unless both take it from the same place; their
# using-directives are the same; none defines a macro. A file that fits
# with no other is compiled alone, as are all of them with
# -DDVX_TEST_BATCHES=OFF (while editing one test file, say).
option(DVX_TEST_BATCHES "Compile test files several to a compiler run" ON)

# _dvx_mentions(words names out): out is TRUE when one of the names is in
# words (";a;b;...;").
function(_dvx_mentions words names out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(_name IN LISTS names)
    if(_name STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "=.*" "" _name "${_name}")
    string(FIND "${words}" ";${_name};" _at)
    if(NOT _at EQUAL -1)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(dvx_test_batches target)
  if(NOT DVX_TEST_BATCHES)
    return()
  endif()
  set(_batches)
  foreach(_src ${ARGN})
    get_filename_component(_base ${_src} NAME)
    if(NOT _base MATCHES "^test_.*\\.cpp$")
      continue()
    endif()
    get_filename_component(_path ${_src} ABSOLUTE)
    dvx_test_names(${_path} _f)
    if("#define" IN_LIST _f_own)
      continue()
    endif()
    set(_placed)
    foreach(_b IN LISTS _batches)
      list(LENGTH _b${_b}_files _count)
      if(_count GREATER_EQUAL 8 OR NOT "${_b${_b}_directives}" STREQUAL "${_f_directives}")
        continue()
      endif()
      # Names borrowed by both from the same place stand apart from the
      # rest: each may mention them.
      set(_f_alone)
      foreach(_entry IN LISTS _f_borrowed)
        if(NOT _entry IN_LIST _b${_b}_borrowed)
          list(APPEND _f_alone ${_entry})
        endif()
      endforeach()
      set(_b_alone)
      foreach(_entry IN LISTS _b${_b}_borrowed)
        if(NOT _entry IN_LIST _f_borrowed)
          list(APPEND _b_alone ${_entry})
        endif()
      endforeach()
      _dvx_mentions("${_b${_b}_words}" "${_f_own};${_f_alone}" _clash)
      if(NOT _clash)
        _dvx_mentions("${_f_words}" "${_b${_b}_own};${_b_alone}" _clash)
      endif()
      if(NOT _clash)
        set(_placed ${_b})
        break()
      endif()
    endforeach()
    if("${_placed}" STREQUAL "")
      list(LENGTH _batches _placed)
      list(APPEND _batches ${_placed})
      set(_b${_placed}_directives "${_f_directives}")
      set(_b${_placed}_words ";")
      foreach(_list own borrowed files)
        set(_b${_placed}_${_list})
      endforeach()
    endif()
    list(APPEND _b${_placed}_own ${_f_own})
    list(APPEND _b${_placed}_borrowed ${_f_borrowed})
    list(APPEND _b${_placed}_files ${_path})
    string(APPEND _b${_placed}_words "${_f_words}")
  endforeach()
  set(_grouped FALSE)
  foreach(_b IN LISTS _batches)
    list(LENGTH _b${_b}_files _count)
    if(_count GREATER 1)
      set_source_files_properties(${_b${_b}_files} PROPERTIES UNITY_GROUP ${target}_${_b})
      set(_grouped TRUE)
    endif()
  endforeach()
  if(_grouped)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
endfunction()
