# Cross-compiles the game to WebAssembly for the home page: Clang for the
# wasm32-wasi target, with Debian's wasi-libc, libc++-dev-wasm32 and
# libclang-rt-dev-wasm32 of the same Clang, linked by lld's wasm-ld. The web
# preset names this file; cmake/Web.cmake makes the page around the module,
# and cmake/emulators/wasm32-wasi.mjs runs the module as a program, for the tests.
set(CMAKE_SYSTEM_NAME Generic) # no operating system: only WASI's system calls
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
