# Prints what CI and the release must know of the targets and Debian
# releases that CMakePresets.json names (cmake/Targets.cmake reads them), one
# line each, in the file's order:
#   cmake -D PRINT=presets [-D SYSTEM=NAME] -P cmake/scripts/targets.cmake
#     every target's preset; with SYSTEM, those for that CMAKE_SYSTEM_NAME
#   cmake -D PRINT=debian -P ...   "ARCH QEMU-NAME [CPU]" for each target with a
#                                  .deb, CPU the processor qemu emulates, if set
#   cmake -D PRINT=releases -P ... "CODENAME VERSION" for each Debian release,
#                                  the one these machines run first
include(${CMAKE_CURRENT_LIST_DIR}/../Targets.cmake)
zgadywanka_read_targets(${CMAKE_CURRENT_LIST_DIR}/../../CMakePresets.json)
set(_lines "")
if(PRINT STREQUAL "presets")
  foreach(_preset IN LISTS ZGADYWANKA_TARGETS)
    if(NOT DEFINED SYSTEM OR SYSTEM STREQUAL ZGADYWANKA_TARGET_${_preset}_system)
      list(APPEND _lines ${_preset})
    endif()
  endforeach()
elseif(PRINT STREQUAL "debian")
  foreach(_preset IN LISTS ZGADYWANKA_TARGETS)
    if(ZGADYWANKA_TARGET_${_preset}_debian)
      string(STRIP "${ZGADYWANKA_TARGET_${_preset}_debian} ${ZGADYWANKA_TARGET_${_preset}_qemu} ${ZGADYWANKA_TARGET_${_preset}_cpu}" _line)
      list(APPEND _lines "${_line}")
    endif()
  endforeach()
elseif(PRINT STREQUAL "releases")
  foreach(_release IN LISTS ZGADYWANKA_DEBIAN_RELEASES)
    string(REPLACE ":" " " _release ${_release})
    list(APPEND _lines "${_release}")
  endforeach()
else()
  message(FATAL_ERROR "usage: cmake -D PRINT=presets|debian|releases [-D SYSTEM=NAME] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
foreach(_line IN LISTS _lines)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_line}")
endforeach()
