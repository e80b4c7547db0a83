# Reads the headings of NEWS, the one place that gives the project's
# versions: newest first, each "zgadywanka X.Y.Z (YYYY-MM-DD HH:MM UTC)" for a
# release or "zgadywanka X.Y.Z (unreleased)" for work towards the next one,
# with the entry's items indented below it. Any other line at the margin (a
# title, a malformed heading) stops with an error, as does an unreleased
# heading below the newest: nothing is taken silently as "no release".
#
# Included, it defines zgadywanka_read_news(FILE), which sets
# ZGADYWANKA_NEWS_VERSIONS and ZGADYWANKA_NEWS_DATES, two lists in the order
# of NEWS, a date being "unreleased" for an unreleased heading.
#
# Run as a script, `cmake -D FIELD=version|date -P cmake/News.cmake`, it
# prints that of the newest heading (an unreleased one's date is empty), for
# the CI and release scripts. NEWS=FILE reads another file.

function(zgadywanka_read_news news)
  set(_date "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9] UTC")
  file(STRINGS ${news} _headings REGEX "^[^ ]") # the lines at the margin
  set(_versions "")
  set(_dates "")
  foreach(_line IN LISTS _headings)
    if(NOT _line MATCHES "^zgadywanka ([0-9]+\\.[0-9]+\\.[0-9]+) \\((${_date}|unreleased)\\)$")
      message(FATAL_ERROR "${news}: not a version's heading: \"${_line}\"")
    endif()
    if(CMAKE_MATCH_2 STREQUAL "unreleased" AND _versions)
      message(FATAL_ERROR "${news}: only the newest version can be unreleased: \"${_line}\"")
    endif()
    list(APPEND _versions ${CMAKE_MATCH_1})
    list(APPEND _dates ${CMAKE_MATCH_2})
  endforeach()
  if(NOT _versions)
    message(FATAL_ERROR "${news}: no version's heading")
  endif()
  set(ZGADYWANKA_NEWS_VERSIONS ${_versions} PARENT_SCOPE)
  set(ZGADYWANKA_NEWS_DATES ${_dates} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED NEWS)
    get_filename_component(NEWS ${CMAKE_CURRENT_LIST_DIR}/../NEWS ABSOLUTE)
  endif()
  zgadywanka_read_news(${NEWS})
  list(GET ZGADYWANKA_NEWS_VERSIONS 0 version)
  list(GET ZGADYWANKA_NEWS_DATES 0 date)
  if(date STREQUAL "unreleased")
    set(date "")
  endif()
  if(NOT FIELD MATCHES "^(version|date)$")
    message(FATAL_ERROR "usage: cmake -D FIELD=version|date [-D NEWS=FILE] -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${${FIELD}}")
endif()
