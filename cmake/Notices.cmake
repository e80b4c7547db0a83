# The notices of the libraries linked into the program, for the downloads
# that hold it: the linker writes its map, and cmake/scripts/write-notices.py
# reads from it which libraries the program holds and writes NOTICES, their
# Debian copyright files and the licence texts they refer to, and the same
# facts as NOTICES.json for the release's bill of materials.
#
# Included by CMakeLists.txt where the C and C++ libraries are linked into
# the program: the static Linux programs, the Windows ones and the
# WebAssembly module; and with ZGADYWANKA_LINKED_PARTS, for the Debian
# package, which links them dynamically but still takes in their start files
# and archive members: its NOTICES.json feeds the bill, its copyright is
# debian/copyright, and Debian's own packages of the libraries carry theirs.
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
