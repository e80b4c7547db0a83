# Where the game, its manual page and its papers are installed, and the
# archives made of them: a .zip for Windows, a .tar.gz elsewhere. The Debian
# package is made by debhelper from debian/.
include(GNUInstallDirs)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# "Copyright (c) YEAR HOLDER" in the licence: the packages' vendor is HOLDER.
file(STRINGS LICENSE _copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX MATCH "^Copyright \\(c\\) [0-9-]+ (.+)$" _ "${_copyright}")
set(_holder "${CMAKE_MATCH_1}")

# The manual page names this version and the day of the build, which is
# SOURCE_DATE_EPOCH when that is set.
string(TIMESTAMP ZGADYWANKA_DATE "%Y-%m-%d" UTC)
configure_file(zgadywanka.6.in zgadywanka.6 @ONLY)

if(WIN32)
  # A Windows player unpacks one folder: the program, its licence and its news.
  install(TARGETS zgadywanka RUNTIME DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES NEWS DESTINATION . RENAME NEWS.txt)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS zgadywanka RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zgadywanka.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_VENDOR "${_holder}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "The game thinks of a whole number from 1 to 150 and tells whether each guess
is too small or too large until it is right, then in how many attempts it was
found. Its texts are in Polish, written in plain ASCII.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)

include(CPack)
