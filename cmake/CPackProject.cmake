# Read by CPack once for each package it makes: the .deb takes the Debian
# layout of the install (the "debian" part), every other package the plain one.
if(CPACK_GENERATOR STREQUAL "DEB")
  string(REPLACE ";ALL;" ";debian;" CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_INSTALL_CMAKE_PROJECTS}")
endif()
