# The notices of the libraries linked into the program, for the downloads
# that hold it: the linker writes its map, and cmake/scripts/write-notices.cmake
# reads from it which libraries the program holds and writes NOTICES, their
# Debian copyright files and the licence texts they refer to.
#
# Included by CMakeLists.txt where the C and C++ libraries are linked into
# the program: the static Linux programs, the Windows ones and the
# WebAssembly module. The Debian package links them dynamically, and
# Debian's own packages of them carry their notices.
set(ZGADYWANKA_NOTICES ${CMAKE_CURRENT_BINARY_DIR}/NOTICES)
set(_map ${CMAKE_CURRENT_BINARY_DIR}/zgadywanka.map)
target_link_options(zgadywanka PRIVATE "LINKER:-Map=${_map}")
add_custom_command(OUTPUT ${ZGADYWANKA_NOTICES}
                   COMMAND ${CMAKE_COMMAND} -D MAP=${_map} -D BUILD=${CMAKE_CURRENT_BINARY_DIR}
                           -D OUT=${ZGADYWANKA_NOTICES}
                           -D PROGRAM=$<TARGET_FILE_NAME:zgadywanka> -D VERSION=${ZGADYWANKA_VERSION}
                           -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/write-notices.cmake
                   DEPENDS zgadywanka cmake/scripts/write-notices.cmake VERBATIM)
add_custom_target(notices ALL DEPENDS ${ZGADYWANKA_NOTICES})
