# Writes the machine store of an installation; run by `cmake --install`
# (and by CPack) through the install(CODE) of DvxInstall.cmake, with
#   DVX_STORE_LIBDIR    the engine's and plug-ins' folder below the prefix
#   DVX_STORE_TEMPLATE  cmake/registry.ini.in
#   DVX_STORE_VERSION   the installed version the commands check (Ver)
#
# The prefix /usr (the Debian package) is a system installation: the store
# is /etc/dravonix/registry.ini, the place the suite looks last, and names
# the folders by their absolute paths. Any other prefix (a staged tree, a
# tarball, /opt/dravonix) gets <prefix>/etc/dravonix/registry.ini with the
# folders relative to the store ("../../lib/dravonix"): the programs,
# the stub library and the engine all find that store from their own
# folders, and the store finds the libraries from its own, so the tree
# works wherever it is moved.
#
# A store already there is kept as it is: it may hold the exit codes set
# with dravoopt, and its installation values still lead to this tree.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" OR CMAKE_INSTALL_PREFIX STREQUAL "/")
  set(_store_dir "/etc/dravonix")
  if(IS_ABSOLUTE "${DVX_STORE_LIBDIR}")
    set(DVX_STORE_LIB "${DVX_STORE_LIBDIR}")
  else()
    set(DVX_STORE_LIB "/usr/${DVX_STORE_LIBDIR}")
  endif()
else()
  set(_store_dir "${CMAKE_INSTALL_PREFIX}/etc/dravonix")
  if(IS_ABSOLUTE "${DVX_STORE_LIBDIR}")
    set(DVX_STORE_LIB "${DVX_STORE_LIBDIR}")
  else()
    file(RELATIVE_PATH DVX_STORE_LIB "${_store_dir}" "${CMAKE_INSTALL_PREFIX}/${DVX_STORE_LIBDIR}")
  endif()
endif()
set(_store "$ENV{DESTDIR}${_store_dir}/registry.ini")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_store_dir}/registry.ini")
if(EXISTS "${_store}")
  message(STATUS "Up-to-date (kept as it is): ${_store}")
else()
  file(READ "${DVX_STORE_TEMPLATE}" _text)
  string(CONFIGURE "${_text}" _text @ONLY)
  file(WRITE "${_store}" "${_text}")
  message(STATUS "Installing: ${_store}")
endif()
