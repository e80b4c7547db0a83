# Prints the version or the date of NEWS's newest heading (an unreleased
# one's date is empty), for the CI and release scripts; cmake/News.cmake
# reads the headings.
#   cmake -D FIELD=version|date [-D NEWS=FILE] -P cmake/scripts/print-news.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../News.cmake)
if(NOT DEFINED NEWS)
  get_filename_component(NEWS ${CMAKE_CURRENT_LIST_DIR}/../../NEWS ABSOLUTE)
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
