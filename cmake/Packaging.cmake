# Where the game, its manual page and its papers are installed, and the
# packages made of them: a .zip for Windows, a .tar.gz and a .deb for Linux.
include(GNUInstallDirs)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

file(STRINGS LICENSE _copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9-]+ " "" _holder "${_copyright}")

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
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProject.cmake)

# The .deb lays the game out as Debian does: the program in /usr/games, the
# manual page and the changelog compressed, the licence as a machine-readable
# copyright file. That layout is installed into the .deb alone, so a plain
# `cmake --install` keeps bin/.
if(UNIX AND NOT APPLE)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(GZIP gzip)
  find_program(DATE date)
endif()
if(DPKG_SHLIBDEPS AND GZIP AND DATE)
  set(ZGADYWANKA_MAINTAINER "${PROJECT_NAME} <${PROJECT_NAME}@example.org>"
      CACHE STRING "Maintainer of the .deb, in the form: Name <address>")
  set(_deb ${CMAKE_CURRENT_BINARY_DIR}/debian)

  # The licence as Debian's machine-readable copyright file, which calls MIT "Expat".
  file(READ LICENSE _licence)
  string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" _terms "${_licence}")
  string(STRIP "${_terms}" _terms)
  string(REPLACE "\n\n" "\n.\n" _terms "${_terms}")
  string(REPLACE "\n" "\n " _terms "${_terms}")
  string(REGEX REPLACE "^Copyright \\(c\\) " "" _notice "${_copyright}")
  file(WRITE ${_deb}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: ${PROJECT_NAME}\n\n"
       "Files: *\nCopyright: ${_notice}\nLicense: Expat\n ${_terms}\n")

  # Debian's changelog, one entry for each release in NEWS, newest first.
  file(READ NEWS _news)
  string(REGEX MATCHALL "(^|\n)${PROJECT_NAME} [0-9.]+ \\([^)\n]+\\)" _heads "${_news}")
  set(_changelog "")
  foreach(_head IN LISTS _heads)
    string(STRIP "${_head}" _head)
    string(REGEX MATCH "([0-9.]+) \\(([^)]+)\\)" _ "${_head}")
    set(_release ${CMAKE_MATCH_1})
    execute_process(COMMAND ${DATE} -u -R -d "${CMAKE_MATCH_2}"
                    OUTPUT_VARIABLE _when OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT _when)
      message(FATAL_ERROR "NEWS: ${_head} has no valid date")
    endif()
    # The entry's text runs from its heading to the next heading or the end.
    string(FIND "${_news}" "${_head}" _start)
    string(LENGTH "${_head}" _length)
    math(EXPR _start "${_start} + ${_length}")
    string(SUBSTRING "${_news}" ${_start} -1 _text)
    string(REGEX REPLACE "\n${PROJECT_NAME} [0-9.]+ \\(.*" "" _text "${_text}")
    string(STRIP "${_text}" _text)
    string(APPEND _changelog "${PROJECT_NAME} (${_release}) unstable; urgency=medium\n\n"
           "  ${_text}\n\n -- ${ZGADYWANKA_MAINTAINER}  ${_when}\n\n")
  endforeach()
  string(STRIP "${_changelog}" _changelog)
  file(WRITE ${_deb}/changelog "${_changelog}\n")

  foreach(_file ${CMAKE_CURRENT_BINARY_DIR}/zgadywanka.6 ${_deb}/changelog)
    get_filename_component(_name ${_file} NAME)
    execute_process(COMMAND ${GZIP} -9nc ${_file} OUTPUT_FILE ${_deb}/${_name}.gz)
  endforeach()

  install(TARGETS zgadywanka RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${_deb}/zgadywanka.6.gz DESTINATION share/man/man6
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${_deb}/copyright ${_deb}/changelog.gz NEWS DESTINATION share/doc/${PROJECT_NAME}
          COMPONENT debian EXCLUDE_FROM_ALL)

  list(APPEND CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZGADYWANKA_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
else()
  message(STATUS "No dpkg-shlibdeps, gzip or date: the .deb package is not made")
endif()

include(CPack)
