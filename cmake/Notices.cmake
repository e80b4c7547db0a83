# The notices of the libraries linked into the program, from the linker's map
# (cmake/scripts/write-notices.py): NOTICES, their copyright files and licence
# texts, and NOTICES.json for the release's bill of materials. For the static,
# Windows and web builds, which link the libraries in; with
# ZGADYWANKA_LINKED_PARTS for the Debian package, which links them dynamically
# but takes in their start files, for the bill alone.
if(NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR "The notices of the libraries linked in are written with Python 3 "
                      "and python3-debian, which were not found")
endif()
set(ZGADYWANKA_NOTICES ${CMAKE_CURRENT_BINARY_DIR}/NOTICES)
set(_map ${CMAKE_CURRENT_BINARY_DIR}/zgadywanka.map)
target_link_options(zgadywanka PRIVATE "LINKER:-Map=${_map}")
add_custom_command(OUTPUT ${ZGADYWANKA_NOTICES} ${ZGADYWANKA_NOTICES}.json
                   COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/write-notices.py
                           ${_map} ${CMAKE_CURRENT_BINARY_DIR} ${ZGADYWANKA_NOTICES}
                           $<TARGET_FILE_NAME:zgadywanka> ${ZGADYWANKA_VERSION}
                           $<$<BOOL:${ZGADYWANKA_LINKED_PARTS}>:--dynamic>
                   DEPENDS zgadywanka cmake/scripts/write-notices.py VERBATIM COMMAND_EXPAND_LISTS)
add_custom_target(notices ALL DEPENDS ${ZGADYWANKA_NOTICES})
