# Where the game, its manual page and its papers are installed, and the
# packages made of them: a .zip and an installer (.msi) for Windows, the home
# page as a .zip for WebAssembly (cmake/Web.cmake), a .tar.gz elsewhere. The
# Debian package is made by debhelper from debian/. The files in cmake/cpack/
# are not included: CPack runs them after it has made a package.
include(GNUInstallDirs)
# Folders an install makes are readable by all whatever the installer's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual page names this version and the day of the build, which is
# SOURCE_DATE_EPOCH when that is set, and the files beside the game in the
# download it is in. It is also the players' guide, INSTRUKCJA.txt, in the
# downloads whose systems read no manual page: Windows, and the Linux
# archives, which are not installed (cmake/scripts/write-guide.cmake).
string(TIMESTAMP ZGADYWANKA_DATE "%Y-%m-%d" UTC)
if(WIN32)
  set(ZGADYWANKA_GUIDE_FILES "Obok programu leżą: ta instrukcja (INSTRUKCJA.txt), licencja gry \
(LICENSE.txt), zmiany w kolejnych wersjach (NEWS.txt) i licencje bibliotek, których kod \
zawiera program (NOTICES.txt).")
elseif(ZGADYWANKA_STATIC)
  set(ZGADYWANKA_GUIDE_FILES "W folderze archiwum, w share/doc/zgadywanka, leżą: ta instrukcja \
(INSTRUKCJA.txt), licencja gry (LICENSE), zmiany w kolejnych wersjach (NEWS) i licencje \
bibliotek, których kod zawiera program (NOTICES).")
else()
  set(ZGADYWANKA_GUIDE_FILES "Licencja gry i zmiany w kolejnych wersjach leżą w folderze \
dokumentacji gry (w pakiecie Debiana: /usr/share/doc/zgadywanka). Program korzysta z bibliotek \
systemu, które mają własne licencje.")
endif()
configure_file(zgadywanka.6.in zgadywanka.6 @ONLY)
if(WIN32 OR ZGADYWANKA_STATIC)
  set(ZGADYWANKA_GUIDE ${CMAKE_CURRENT_BINARY_DIR}/INSTRUKCJA.txt)
  find_program(ZGADYWANKA_GROFF groff)
  if(NOT ZGADYWANKA_GROFF)
    message(FATAL_ERROR "The players' guide, INSTRUKCJA.txt, is the manual page as groff "
                        "writes it: install groff-base")
  endif()
  set(_windows_text ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/windows-text.cmake)
  set(_as_windows_text "")
  if(WIN32)
    set(_as_windows_text COMMAND ${CMAKE_COMMAND} -D IN=${ZGADYWANKA_GUIDE}
                                 -D OUT=${ZGADYWANKA_GUIDE} -P ${_windows_text})
  endif()
  add_custom_command(OUTPUT ${ZGADYWANKA_GUIDE}
                     COMMAND ${CMAKE_COMMAND} -D GROFF=${ZGADYWANKA_GROFF}
                             -D PAGE=${CMAKE_CURRENT_BINARY_DIR}/zgadywanka.6
                             -D OUT=${ZGADYWANKA_GUIDE} -D WINDOWS=${WIN32}
                             -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/write-guide.cmake
                     ${_as_windows_text}
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zgadywanka.6
                             cmake/scripts/write-guide.cmake ${_windows_text} VERBATIM)
  add_custom_target(guide ALL DEPENDS ${ZGADYWANKA_GUIDE})
endif()

set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${ZGADYWANKA_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "wasm32")
  include(cmake/Web.cmake)
elseif(WIN32)
  # A Windows player unpacks one folder: the program, its guide, its licence,
  # its news and the notices of the libraries linked into it.
  # Every .txt is written as the guide is (cmake/scripts/windows-text.cmake).
  install(TARGETS zgadywanka RUNTIME DESTINATION .)
  install(FILES ${ZGADYWANKA_GUIDE} DESTINATION .)
  set(_texts "")
  foreach(_file ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/NEWS
                ${ZGADYWANKA_NOTICES})
    get_filename_component(_name ${_file} NAME)
    set(_text ${CMAKE_CURRENT_BINARY_DIR}/txt/${_name}.txt)
    add_custom_command(OUTPUT ${_text}
                       COMMAND ${CMAKE_COMMAND} -D IN=${_file} -D OUT=${_text} -P ${_windows_text}
                       DEPENDS ${_file} ${_windows_text} VERBATIM)
    list(APPEND _texts ${_text})
  endforeach()
  add_custom_target(texts ALL DEPENDS ${_texts})
  install(FILES ${_texts} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS zgadywanka RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zgadywanka.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES LICENSE NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(ZGADYWANKA_STATIC)
    install(FILES ${ZGADYWANKA_NOTICES} ${ZGADYWANKA_GUIDE} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  include(cmake/Desktop.cmake)
  set(CPACK_GENERATOR TGZ)
endif()

# MinGW's linker strips the Windows program itself (see CMakeLists.txt).
if(NOT MINGW)
  set(CPACK_STRIP_FILES ON)
endif()
if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux") # GNU tar, zip, chmod and touch
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack/Repack.cmake)
  if(WIN32)
    include(cmake/Installer.cmake)
  endif()
endif()

include(CPack)
