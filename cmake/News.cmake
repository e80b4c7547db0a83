# Reads the headings of NEWS, the one place that gives the project's
# versions: newest first, each "zgadywanka X.Y.Z (YYYY-MM-DD HH:MM UTC)" for a
# release or "zgadywanka X.Y.Z (unreleased)" for work towards the next one,
# with the entry's items indented below it. Any other line at the margin (a
# title, a malformed heading) stops with an error, as does an unreleased
# heading below the newest: nothing is taken silently as "no release".
#
# An entry's items come in two groups, each under an indented heading of its
# own: "  Dla graczy:", what players meet, in Polish, which the home page
# shows them, and "  For contributors:", what changed for those who work on
# the game. An item starts with "  * " and goes on in lines indented further.
#
# It is the one reader of NEWS. zgadywanka_read_news(FILE) sets
# ZGADYWANKA_NEWS_VERSIONS and ZGADYWANKA_NEWS_DATES, two lists in the order
# of NEWS, a date being "unreleased" for an unreleased heading.
# zgadywanka_write_news(FILE PART OUT) writes to OUT a part of the newest
# entry: "notes", the entry whole, as a release's notes; "players", its
# players' items, one a line, none where it has no such group.
# cmake/scripts/print-news.cmake gives both to CI, the release and the page.

function(zgadywanka_read_news news)
  set(_date "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9] UTC")
  file(STRINGS ${news} _headings REGEX "^[^ ]" ENCODING UTF-8) # the lines at the margin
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

function(zgadywanka_write_news news part out)
  if(NOT part MATCHES "^(notes|players)$")
    message(FATAL_ERROR "zgadywanka_write_news: no part \"${part}\" of an entry")
  endif()
  # The lines of NEWS as a list: each ";", "[" and "]" of the text, which
  # would split a list or keep it from splitting, is held meanwhile as a
  # control character that no text has.
  string(ASCII 29 _semicolon)
  string(ASCII 30 _open)
  string(ASCII 31 _close)
  file(READ ${news} _text)
  string(REPLACE ";" "${_semicolon}" _text "${_text}")
  string(REPLACE "[" "${_open}" _text "${_text}")
  string(REPLACE "]" "${_close}" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_entry "")
  set(_items "")
  set(_group "")
  set(_started FALSE)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[^ ]")
      if(_started)
        break()
      endif()
      set(_started TRUE)
    elseif(_line MATCHES "^  ([^ *].*):$")
      set(_group "${CMAKE_MATCH_1}")
    elseif(_group STREQUAL "Dla graczy" AND _line MATCHES "^  \\* (.*)$")
      string(APPEND _items "\n${CMAKE_MATCH_1}")
    elseif(_group STREQUAL "Dla graczy" AND _line MATCHES "^    +(.*)$" AND _items)
      string(APPEND _items " ${CMAKE_MATCH_1}")
    endif()
    string(APPEND _entry "${_line}\n")
  endforeach()
  if(part STREQUAL "notes")
    string(REGEX REPLACE "\n+$" "\n" _result "${_entry}")
  else()
    string(REGEX REPLACE "^\n" "" _result "${_items}")
    if(_result)
      string(APPEND _result "\n")
    endif()
  endif()
  string(REPLACE "${_semicolon}" ";" _result "${_result}")
  string(REPLACE "${_open}" "[" _result "${_result}")
  string(REPLACE "${_close}" "]" _result "${_result}")
  file(WRITE ${out} "${_result}")
endfunction()
