# Prints what CI and the release must know of the targets and Debian
# releases that the presets name (cmake/Targets.cmake reads them and lists
# the fields of a target's record), one line each, in the presets' order.
# With -D RELEASE=CODENAME, only the targets built on that Debian release.
#   cmake -D PRINT=presets [-D SYSTEM=NAME] -P cmake/scripts/print-targets.cmake
#     every target's preset; with SYSTEM, those for that CMAKE_SYSTEM_NAME
#   cmake -D PRINT=packages [-D PRESET=NAME] [-D RECOMMENDS=ON|OFF] -P ...
#     the Debian packages every target needs (with PRESET, that one), each
#     once; with RECOMMENDS, only those of records whose recommends is that
#   cmake -D PRINT=debs -P ...     "ARCH [CPU]" for each target that ships a
#                                  .deb, CPU the processor qemu emulates, if set
#   cmake -D PRINT=runs -P ...     "ARCH QEMU-NAME" for each Debian architecture
#                                  whose programs a target's tests start
#   cmake -D PRINT=releases -P ... "CODENAME VERSION" for each Debian release
#   cmake -D PRINT=machine -P ...  the code name of the release CI's machines
#                                  run, on which the release is made
cmake_minimum_required(VERSION 3.19)
include(${CMAKE_CURRENT_LIST_DIR}/../Targets.cmake)
zgadywanka_read_targets(${CMAKE_CURRENT_LIST_DIR}/../../CMakePresets.json)
set(_targets "")
foreach(_preset IN LISTS ZGADYWANKA_TARGETS)
  if(NOT DEFINED RELEASE OR RELEASE IN_LIST ZGADYWANKA_TARGET_${_preset}_releases)
    list(APPEND _targets ${_preset})
  endif()
endforeach()
set(_lines "")
if(PRINT STREQUAL "presets")
  foreach(_preset IN LISTS _targets)
    if(NOT DEFINED SYSTEM OR SYSTEM STREQUAL ZGADYWANKA_TARGET_${_preset}_system)
      list(APPEND _lines ${_preset})
    endif()
  endforeach()
elseif(PRINT STREQUAL "packages")
  foreach(_preset IN LISTS _targets)
    if((NOT DEFINED PRESET OR PRESET STREQUAL _preset) AND
       (NOT DEFINED RECOMMENDS OR RECOMMENDS STREQUAL ZGADYWANKA_TARGET_${_preset}_recommends))
      list(APPEND _lines ${ZGADYWANKA_TARGET_${_preset}_packages})
    endif()
  endforeach()
  if(DEFINED PRESET AND NOT PRESET IN_LIST ZGADYWANKA_TARGETS)
    message(FATAL_ERROR "targets.cmake: no target has the preset ${PRESET}")
  endif()
elseif(PRINT STREQUAL "debs")
  foreach(_preset IN LISTS _targets)
    if(ZGADYWANKA_TARGET_${_preset}_deb)
      string(STRIP "${ZGADYWANKA_TARGET_${_preset}_debian} ${ZGADYWANKA_TARGET_${_preset}_cpu}" _line)
      list(APPEND _lines "${_line}")
    endif()
  endforeach()
elseif(PRINT STREQUAL "runs")
  foreach(_preset IN LISTS _targets)
    if(ZGADYWANKA_TARGET_${_preset}_runs)
      list(APPEND _lines "${ZGADYWANKA_TARGET_${_preset}_runs} ${ZGADYWANKA_TARGET_${_preset}_qemu}")
    endif()
  endforeach()
elseif(PRINT STREQUAL "releases")
  foreach(_release IN LISTS ZGADYWANKA_DEBIAN_RELEASES)
    string(REPLACE ":" " " _release ${_release})
    list(APPEND _lines "${_release}")
  endforeach()
elseif(PRINT STREQUAL "machine")
  set(_lines ${ZGADYWANKA_CI_MACHINE})
else()
  message(FATAL_ERROR "usage: cmake -D PRINT=presets|packages|debs|runs|releases|machine "
                      "[-D SYSTEM=NAME] [-D PRESET=NAME] [-D RELEASE=CODENAME] "
                      "-P ${CMAKE_CURRENT_LIST_FILE}")
endif()
list(REMOVE_DUPLICATES _lines)
foreach(_line IN LISTS _lines)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_line}")
endforeach()
