# A Linux program that needs nothing from the system it runs on: the C
# library is linked into it, so there is no loader to find and no library
# version to ask for, and it runs on any Linux of its processor, old or new,
# glibc's or musl's, even in an otherwise empty root. The presets build it on
# musl (cmake/toolchains/linux-musl.cmake), which is made for this. It is a
# static position-independent executable where the toolchain offers one
# (musl does on every processor), so that it is still loaded at a random
# address; elsewhere a plain static one.
#
# Included by CMakeLists.txt with ZGADYWANKA_STATIC, after the hardening flags.

# CMake's own PIE setting would link with -pie or -no-pie, either of which
# overrides -static-pie: it is unset, and the flags are given here.
include(CheckLinkerFlag)
check_linker_flag(CXX -static-pie ZGADYWANKA_HAS_STATIC_PIE)
set_property(TARGET zgadywanka PROPERTY POSITION_INDEPENDENT_CODE)
if(ZGADYWANKA_HAS_STATIC_PIE)
  target_compile_options(zgadywanka PRIVATE -fPIE)
  target_link_options(zgadywanka PRIVATE -static-pie)
else()
  target_link_options(zgadywanka PRIVATE -static)
endif()
