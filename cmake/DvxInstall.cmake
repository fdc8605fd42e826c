# What `cmake --install` puts where (GNU conventions), and the packages
# CPack makes of it. Included at the end of the top CMakeLists.txt, once
# every target exists.
#
#   bin/                        dravo, dravoex, and the windowed programs
#                               dravowin, dravoopt and paginor
#   <libdir>/dravonix/          the engine editions (dvxsort.so, dvxdrvo.so),
#                               the plug-ins and the libraries they load
#                               (dvxbtrv.so, klxfrm.so, kcxattr.so,
#                               kcxicnv.so): loaded by path, never linked
#   <libdir>/dravonix/ocx/      the sort control's sample dmocx1 with its
#                               own store, as in the build tree's ocx/
#   <libdir>/libdravonix.so.1   the load stub library a user's program
#                               links, with libdravonix.so for the linker
#   <libdir>/pkgconfig/dravonix.pc, <libdir>/cmake/Dravonix/
#                               pkg-config and find_package(Dravonix)
#   include/dravonix/           the public headers
#   share/man/man1, man3/       the manual pages dravo(1), dravoex(1),
#                               dravowin(1), dravoopt(1), paginor(1) and
#                               libdravonix(3), compressed
#   share/dravonix/docs/        the pages paginor shows (it looks there when
#                               its own folder has no folian.ini)
#   share/dravonix/help/        dravowin's help pages, <context id>.html
#   share/doc/dravonix/         README.md and docs/, copyright, changelog.gz,
#                               and in examples/ the C sample,
#                               the demonstration job and its data
#   etc/dravonix/registry.ini   the machine store (cmake/InstallStore.cmake:
#                               /etc/dravonix/registry.ini for the prefix
#                               /usr, with absolute values; elsewhere beside
#                               the tree, with values relative to itself)
#
# Nothing of the tests, the benchmarks or the fuzz targets is installed.
include(CMakePackageConfigHelpers)

set(DVX_INSTALL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/dravonix)
set(DVX_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/dravonix)
set(DVX_INSTALL_PAGES_DIR ${CMAKE_INSTALL_DATAROOTDIR}/dravonix/docs)
set(DVX_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Dravonix)

# Programs: the windowed ones exist only where Qt is built (not in the
# fuzzing build).
foreach(_program dravo dravoex dravowin dravoopt paginor)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The engine editions, the plug-ins and the libraries they load.
foreach(_module
    dvxsort dvxdrvo
    dvxntfs
    dvxcblidx dvxcblrl dvxcblrt dvxcblrtl klxfrm
    dvxbtrieve dvxbtrv
    dvxmfcblidx dvxmfcblrl dvxmfcblrt
    kcxattr kcxicnv)
  install(TARGETS ${_module} LIBRARY DESTINATION ${DVX_INSTALL_MODULE_DIR})
endforeach()

# The sort control's sample with the store its edition's stub reads:
# no engine named (so it loads its own edition, dvxdrvo.so), the product
# folder three levels up (ocx/etc/dravonix -> <libdir>/dravonix).
if(TARGET dmocx1)
  install(TARGETS dmocx1 RUNTIME DESTINATION ${DVX_INSTALL_MODULE_DIR}/ocx/bin)
  file(WRITE ${CMAKE_BINARY_DIR}/install/ocx/registry.ini
    "[SOFTWARE\\Talvera\\Dravomat]\nProduct_Directory=sz:../../..\nVer=sz:${DVX_STORE_VERSION}\n")
  install(FILES ${CMAKE_BINARY_DIR}/install/ocx/registry.ini DESTINATION ${DVX_INSTALL_MODULE_DIR}/ocx/etc/dravonix)
endif()

# The load stub library and the files that let a build find it.
install(TARGETS dravonix EXPORT DravonixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES
    ${CMAKE_SOURCE_DIR}/include/dravonix/drvo.h
    ${CMAKE_SOURCE_DIR}/include/dravonix/dvxcommon.h
    ${CMAKE_SOURCE_DIR}/include/dravonix/dvxfield.h
    ${CMAKE_SOURCE_DIR}/include/dravonix/dvxplugin.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dravonix)
install(EXPORT DravonixTargets NAMESPACE Dravonix:: DESTINATION ${DVX_INSTALL_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/DravonixConfig.cmake.in
  ${CMAKE_BINARY_DIR}/install/DravonixConfig.cmake
  INSTALL_DESTINATION ${DVX_INSTALL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/DravonixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install/DravonixConfig.cmake ${CMAKE_BINARY_DIR}/install/DravonixConfigVersion.cmake
  DESTINATION ${DVX_INSTALL_CMAKE_DIR})

# dravonix.pc names its folders from its own place (${pcfiledir}), so a
# tree moved elsewhere still builds against itself. That copy is right only
# once installed: in the build tree it waits under another name, so that
# no pkg-config is pointed at a file whose folders do not exist there. The
# build tree's own dravonix.pc, in lib/pkgconfig/ beside the library, names
# the build's library folder and the source tree's headers.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(DVX_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(DVX_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(DVX_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(DVX_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
file(RELATIVE_PATH DVX_PC_UP /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" DVX_PC_UP "${DVX_PC_UP}")
set(DVX_PC_PREFIX "\${pcfiledir}/${DVX_PC_UP}")
file(REMOVE ${CMAKE_BINARY_DIR}/install/dravonix.pc)  # left by earlier builds
configure_file(${CMAKE_SOURCE_DIR}/cmake/dravonix.pc.in ${CMAKE_BINARY_DIR}/install/dravonix.pc.installed @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/dravonix.pc.installed DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  RENAME dravonix.pc)
set(DVX_PC_PREFIX "${CMAKE_BINARY_DIR}")
set(DVX_PC_LIBDIR "${DVX_LIB_DIR}")
set(DVX_PC_INCLUDEDIR "${CMAKE_SOURCE_DIR}/include")
configure_file(${CMAKE_SOURCE_DIR}/cmake/dravonix.pc.in ${DVX_LIB_DIR}/pkgconfig/dravonix.pc @ONLY)

# dvx_install_gzipped(SOURCE DESTINATION NAME)
# Installs SOURCE compressed as Debian wants its documents and manual
# pages (gzip -9n: the best compression, no name or time stamp in the
# header, so the same source gives the same bytes), under NAME.gz; where
# no gzip is found, as it stands under NAME.
find_program(DVX_GZIP gzip)
function(dvx_install_gzipped source destination name)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  if(DVX_GZIP)
    set(_out ${CMAKE_BINARY_DIR}/install/gz/${destination}/${name}.gz)
    get_filename_component(_folder ${_out} DIRECTORY)
    file(MAKE_DIRECTORY ${_folder})
    execute_process(COMMAND ${DVX_GZIP} -9n -c ${source} OUTPUT_FILE ${_out} RESULT_VARIABLE _failed)
    if(_failed)
      message(FATAL_ERROR "gzip of ${source} failed")
    endif()
    install(FILES ${_out} DESTINATION ${destination})
  else()
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
  endif()
endfunction()

# Documents, the viewer's pages and the examples. copyright and the
# changelog are the package's own documents, where Debian looks for them.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/package/copyright
  DESTINATION ${DVX_INSTALL_DOC_DIR})
dvx_install_gzipped(${CMAKE_SOURCE_DIR}/cmake/package/changelog ${DVX_INSTALL_DOC_DIR} changelog)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${DVX_INSTALL_DOC_DIR}/docs FILES_MATCHING PATTERN "*.md")
install(FILES ${CMAKE_SOURCE_DIR}/samples/c/sort_records.c ${CMAKE_SOURCE_DIR}/samples/c/CMakeLists.txt
  DESTINATION ${DVX_INSTALL_DOC_DIR}/examples)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/samples/demo.sh DESTINATION ${DVX_INSTALL_DOC_DIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/samples/data/customers.txt DESTINATION ${DVX_INSTALL_DOC_DIR}/examples/data)
if(TARGET paginor)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/docs/ DESTINATION ${DVX_INSTALL_PAGES_DIR})
endif()
if(TARGET dravowin)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/gui/help/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/dravonix/help
    FILES_MATCHING PATTERN "*.html")
endif()

# The manual pages: the commands and the windowed programs in section 1,
# the C interface in section 3.
foreach(_page dravo.1 dravoex.1 dravowin.1 dravoopt.1 paginor.1 libdravonix.3)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" _section ${_page})
  dvx_install_gzipped(${CMAKE_SOURCE_DIR}/man/${_page} ${CMAKE_INSTALL_MANDIR}/man${_section} ${_page})
endforeach()

# The machine store, written when the tree is installed: only then is its
# place known (DESTDIR, --prefix, CPack's packages).
install(CODE "
  set(DVX_STORE_LIBDIR \"${DVX_INSTALL_MODULE_DIR}\")
  set(DVX_STORE_TEMPLATE \"${CMAKE_SOURCE_DIR}/cmake/registry.ini.in\")
  set(DVX_STORE_VERSION \"${DVX_STORE_VERSION}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallStore.cmake\")")

# Packages: `cpack -G TGZ` (a tree to unpack anywhere, its store relative)
# and `cpack -G DEB` (prefix /usr, the store in /etc/dravonix, kept as a
# configuration file; the Debian packages it needs found by
# dpkg-shlibdeps, from dpkg-dev).
set(CPACK_PACKAGE_NAME dravonix)
set(CPACK_PACKAGE_VENDOR "Dravonix")
set(CPACK_PACKAGE_CONTACT "Dravonix maintainers <maintainers@dravonix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Record sort, merge and copy suite: commands, engine, file plug-ins")
# The long description, in lines Debian's tools show as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Dravonix sorts, merges and copies the records of files far larger than"
  "memory: text lines, fixed-length binary records, COBOL, Btrieve and Micro"
  "Focus files, by keys of every common type (characters, EBCDIC, binary,"
  "floating point, packed and zoned decimal, kanji, UTF-8, two-digit years),"
  "with record selection, summation, duplicate suppression and reconstruction."
  "The package holds the commands dravo and dravoex, the sort engine with its"
  "file access plug-ins, the load stub library libdravonix.so.1 for C programs"
  "(with pkg-config and CMake files), the windowed programs dravowin, dravoopt"
  "and paginor, and the manual pages.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The load stub library is a shared library of a system folder: the
# package says which of its versions a program built against it needs
# (shlibs) and has ldconfig run when it is installed or removed, once,
# through the trigger Debian's policy asks for (triggers). (shlibs is
# written here: CPack's own would look at every plug-in too, which are
# modules without a SONAME.) CPack would also write a postinst and a
# postrm that call ldconfig themselves, a second run of it that lintian
# rejects; the package's own scripts take their place and do nothing, so
# the trigger alone runs it.
file(WRITE ${CMAKE_BINARY_DIR}/install/deb/conffiles "/etc/dravonix/registry.ini\n")
file(WRITE ${CMAKE_BINARY_DIR}/install/deb/shlibs "libdravonix 1 dravonix (>= ${PROJECT_VERSION})\n")
file(WRITE ${CMAKE_BINARY_DIR}/install/deb/triggers "activate-noawait ldconfig\n")
foreach(_script postinst postrm)
  file(WRITE ${CMAKE_BINARY_DIR}/install/deb/${_script}
    "#!/bin/sh\n# ldconfig runs through the package's trigger (DEBIAN/triggers).\nset -e\nexit 0\n")
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/install/deb/conffiles
  ${CMAKE_BINARY_DIR}/install/deb/shlibs ${CMAKE_BINARY_DIR}/install/deb/triggers
  ${CMAKE_BINARY_DIR}/install/deb/postinst ${CMAKE_BINARY_DIR}/install/deb/postrm)
# Maintainer scripts 0755, the other control files 0644, whatever the
# build folder's umask made of them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
