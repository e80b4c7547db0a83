# Cross-compiles the game for Linux on musl, the small C library that Debian
# packages as musl-dev for each architecture, installed side by side through
# multiarch. The preset gives CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR and,
# as CMAKE_CXX_COMPILER_TARGET, the target's triplet, which also names musl's
# folders /usr/include/TRIPLET and /usr/lib/TRIPLET: x86_64-linux-musl,
# aarch64-linux-musl, arm-linux-musleabihf.
#
# Clang compiles for that triplet against libc++'s headers and musl's alone
# (g++'s own C++ headers ask for glibc); the game uses nothing of libc++ but
# its headers, so no C++ library is linked. lld links musl's start files and
# libc.a with the compiler runtime libgcc of Debian's GCC for the same
# processor, found by its triplet, musl's with gnu for musl
# (aarch64-linux-gnu-gcc), or where Debian names the two apart (i386's musl,
# i686's GCC) by the processor (i686-linux-gnu-gcc); that GCC's binutils
# strip the program.
# cmake/Static.cmake links it static, as a position-independent executable.

# try_compile() projects read this file again, and need the triplet and the
# processor too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_CXX_COMPILER_TARGET CMAKE_SYSTEM_PROCESSOR)
set(_musl "${CMAKE_CXX_COMPILER_TARGET}")
if(NOT _musl MATCHES "^[^-]+-linux-musl")
  message(FATAL_ERROR "linux-musl.cmake: CMAKE_CXX_COMPILER_TARGET is \"${_musl}\", "
                      "not the triplet of a musl target such as aarch64-linux-musl")
endif()
if(NOT EXISTS /usr/lib/${_musl}/libc.a)
  message(FATAL_ERROR "linux-musl.cmake: /usr/lib/${_musl}/libc.a is missing: install "
                      "musl-dev for this architecture (.ci/install does)")
endif()
string(REPLACE "-linux-musl" "-linux-gnu" _gnu "${_musl}")

set(CMAKE_CXX_COMPILER clang++)
# libc++'s headers stand where Clang looks for them itself: beside its own
# folder, as /usr/lib/llvm-N/include/c++/v1.
find_program(_clang clang++ NO_CACHE REQUIRED)
file(REAL_PATH "${_clang}" _clang)
cmake_path(GET _clang PARENT_PATH _llvm)
cmake_path(APPEND _llvm .. include c++ v1 OUTPUT_VARIABLE _libcxx)
cmake_path(NORMAL_PATH _libcxx)
if(NOT EXISTS ${_libcxx}/cstdio)
  message(FATAL_ERROR "linux-musl.cmake: no libc++ headers in ${_libcxx}: install libc++-dev")
endif()

find_program(_gcc NAMES ${_gnu}-gcc ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu-gcc NO_CACHE REQUIRED)
execute_process(COMMAND ${_gcc} -print-libgcc-file-name OUTPUT_VARIABLE _libgcc
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET _libgcc PARENT_PATH _runtime)
string(REGEX REPLACE "gcc$" "strip" _strip "${_gcc}")
find_program(CMAKE_STRIP ${_strip} REQUIRED)

# -nostdlibinc: no header of this machine's own C library. -B: the start
# files (crt1.o or rcrt1.o, crti.o, crtn.o) are musl's, and the ones only GCC
# has (crtbegin, crtend) its runtime's. -nodefaultlibs: the libraries are
# named instead, libgcc_eh for the unwinding tables C++ code refers to.
# -Qunused-arguments: a link is also given the compile flags, and does not
# warn of them.
set(CMAKE_CXX_FLAGS_INIT "-nostdlibinc -isystem ${_libcxx} -isystem /usr/include/${_musl}")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Qunused-arguments -fuse-ld=lld -nodefaultlibs -B/usr/lib/${_musl}/ -B${_runtime}/")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT
    "/usr/lib/${_musl}/libc.a ${_runtime}/libgcc.a ${_runtime}/libgcc_eh.a")
