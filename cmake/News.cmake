# Reads the headings of NEWS, the one place that gives the project's
# versions: newest first, each "zgadywanka X.Y.Z (YYYY-MM-DD HH:MM UTC)" for a
# release or "zgadywanka X.Y.Z (unreleased)" for work towards the next one,
# with the entry's items indented below it. Any other line at the margin (a
# title, a malformed heading) stops with an error, as does an unreleased
# heading below the newest: nothing is taken silently as "no release".
#
# It defines zgadywanka_read_news(FILE), which sets ZGADYWANKA_NEWS_VERSIONS
# and ZGADYWANKA_NEWS_DATES, two lists in the order of NEWS, a date being
# "unreleased" for an unreleased heading. cmake/scripts/print-news.cmake prints
# the newest for CI and the release.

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
