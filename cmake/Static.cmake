# A Linux program that needs nothing from the system it runs on: the C
# library is linked into it, so there is no loader to find and no library
# version to ask for, and it runs on any Linux of its processor, old or new,
# glibc's or musl's, even in an otherwise empty root. It is built on musl
# (cmake/toolchains/linux-musl.cmake, the linux-* presets), which is made for
# this: on glibc, whose licence asks for more than its notice, the build
# stops at the notices (cmake/Notices.cmake). It is a static
# position-independent executable, so that it is still loaded at a random
# address; a toolchain that cannot link one stops the build here.
#
# Included by CMakeLists.txt with ZGADYWANKA_STATIC, after the hardening flags.

# CMake's own PIE setting would link with -pie or -no-pie, either of which
# overrides -static-pie: it is unset, and the flags are given here.
include(CheckLinkerFlag)
check_linker_flag(CXX -static-pie ZGADYWANKA_HAS_STATIC_PIE)
if(NOT ZGADYWANKA_HAS_STATIC_PIE)
  message(FATAL_ERROR "ZGADYWANKA_STATIC: this toolchain cannot link a static position-independent "
                      "executable (-static-pie); build with a linux-* preset, on musl")
endif()
set_property(TARGET zgadywanka PROPERTY POSITION_INDEPENDENT_CODE)
target_compile_options(zgadywanka PRIVATE -fPIE)
target_link_options(zgadywanka PRIVATE -static-pie)
