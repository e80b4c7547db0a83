# Gives CI, the release and the home page what NEWS says, as cmake/News.cmake
# reads it: prints the version or the date of its newest heading (an
# unreleased one's date is empty), or writes to OUT a part of the newest
# entry: the entry whole (notes) or its players' items, one a line (players).
#   cmake -D FIELD=version|date [-D NEWS=FILE] -P cmake/scripts/print-news.cmake
#   cmake -D FIELD=notes|players -D OUT=FILE [-D NEWS=FILE] -P cmake/scripts/print-news.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../News.cmake)
if(NOT DEFINED NEWS)
  get_filename_component(NEWS ${CMAKE_CURRENT_LIST_DIR}/../../NEWS ABSOLUTE)
endif()
zgadywanka_read_news(${NEWS})
if(FIELD MATCHES "^(notes|players)$" AND DEFINED OUT)
  zgadywanka_write_news(${NEWS} ${FIELD} ${OUT})
  return()
endif()
list(GET ZGADYWANKA_NEWS_VERSIONS 0 version)
list(GET ZGADYWANKA_NEWS_DATES 0 date)
if(date STREQUAL "unreleased")
  set(date "")
endif()
if(NOT FIELD MATCHES "^(version|date)$")
  message(FATAL_ERROR "usage: cmake -D FIELD=version|date [-D NEWS=FILE] -P ${CMAKE_CURRENT_LIST_FILE}\n"
                      "       cmake -D FIELD=notes|players -D OUT=FILE [-D NEWS=FILE] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${${FIELD}}")
