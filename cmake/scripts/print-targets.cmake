# Prints the targets' records and the Debian releases that the presets name,
# as the JSON that the build writes as targets.json: cmake/Targets.cmake
# reads them and lists the fields of a target's record. CI's scripts read it
# once each and query it with jq (.ci/lib/facts.sh). A record that cannot be
# read stops it, with the file and why.
#   cmake -P cmake/scripts/print-targets.cmake
cmake_minimum_required(VERSION 3.19)
include(${CMAKE_CURRENT_LIST_DIR}/../Targets.cmake)
zgadywanka_targets_json(${CMAKE_CURRENT_LIST_DIR}/../../CMakePresets.json _json)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_json}")
