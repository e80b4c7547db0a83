# The .deb lays the game out as Debian does: the program in /usr/games, the
# manual page and the changelog compressed, the licence as a machine-readable
# copyright file. That layout is installed into the .deb alone, so a plain
# `cmake --install` keeps bin/.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(GZIP gzip)
find_program(DATE date)
if(NOT DPKG_SHLIBDEPS OR NOT GZIP OR NOT DATE)
  message(STATUS "No dpkg-shlibdeps, gzip or date: the .deb package is not made")
  return()
endif()

set(ZGADYWANKA_MAINTAINER "${PROJECT_NAME} <${PROJECT_NAME}@example.org>"
    CACHE STRING "Maintainer of the .deb, in the form: Name <address>")
set(_deb ${CMAKE_CURRENT_BINARY_DIR}/debian)

# The licence as Debian's machine-readable copyright file, which calls MIT "Expat".
file(READ LICENSE _licence)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" _terms "${_licence}")
string(STRIP "${_terms}" _terms)
string(REPLACE "\n\n" "\n.\n" _terms "${_terms}")
string(REPLACE "\n" "\n " _terms "${_terms}")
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
