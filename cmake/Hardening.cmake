# The hardening Debian builds its programs with, where the compiler has it:
# stack protection, fortified C library calls where the C library has them,
# read-only relocations bound at start-up, and a position-independent
# executable. None of it changes output. Two of Debian's flags cannot be had
# for the static programs: musl has no _FORTIFY_SOURCE, and Clang 14 protects
# against stack clash on x86-64 only. Neither leaves this game exposed: its
# one buffer is filled by snprintf within sizeof, every input is read a
# character at a time into integers, and its stack frames are small and of
# fixed size.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported()
set_target_properties(zgadywanka PROPERTIES POSITION_INDEPENDENT_CODE ON)

# A flag counts only where the compiler uses it for the target: Clang takes
# -fstack-clash-protection for any processor, and warns where it does nothing.
set(CMAKE_REQUIRED_FLAGS -Werror)
foreach(_flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZGADYWANKA_HAS${_flag}" _has)
  check_cxx_compiler_flag(${_flag} ${_has})
  if(${_has})
    target_compile_options(zgadywanka PRIVATE ${_flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)

# Fortified calls are glibc's: musl has none, and takes _FORTIFY_SOURCE
# silently. They need an optimized build, and the sanitizers check the same
# calls themselves. The -U keeps a compiler that fortifies by default quiet.
if(ZGADYWANKA_HAS_GLIBC AND NOT ZGADYWANKA_SANITIZE)
  target_compile_options(zgadywanka PRIVATE
                         "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(zgadywanka PRIVATE -Wl,-z,relro -Wl,-z,now)
endif()
