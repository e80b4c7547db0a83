# The Windows installer, made after the .zip from the same staged folder by
# cmake/cpack/Msi.cmake with wixl and msibuild (Debian's wixl and msitools), and
# what it shows: the game's name, summary, version, publisher, icon and home
# page, each read from where it is set.
#
# Included by cmake/Packaging.cmake, after it has begun the list of scripts
# CPack runs after packaging with the rewriting of the .zip, which this
# appends to: the installer is made from what the .zip holds. Msi.cmake runs
# inside CPack and sees only CPACK_ variables, so what it needs is handed to
# it below, each as a CPACK_ZGADYWANKA_ variable.
if(NOT CPACK_POST_BUILD_SCRIPTS MATCHES "/Repack\\.cmake$")
  message(FATAL_ERROR "Installer.cmake: include it after Packaging.cmake has set the rewriting")
endif()
find_program(ZGADYWANKA_WIXL wixl)
find_program(ZGADYWANKA_MSIBUILD msibuild)
if(NOT ZGADYWANKA_WIXL OR NOT ZGADYWANKA_MSIBUILD)
  message(STATUS "No Windows installer: it needs wixl and msibuild (.ci/install installs them)")
  return()
endif()
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack/Msi.cmake)

# The code that marks every version of the game, and both its builds, as one
# program, so that a newer one replaces an older one. It must never change.
# The 32- and 64-bit builds share it: each installs the same files into the
# same folder, from components with codes of their own, which Windows
# Installer's component rules allow only where the two are never installed
# together; so each replaces the other, in one entry in Apps.
set(CPACK_ZGADYWANKA_UPGRADE_CODE 9236857A-75A7-456B-95D1-839CDA56D310)
set(CPACK_ZGADYWANKA_ICON ${CMAKE_CURRENT_SOURCE_DIR}/icons/zgadywanka.ico)
# The publisher as the page names the game's makers, at the start of a line.
string(SUBSTRING "${ZGADYWANKA_MAKERS_PL}" 0 1 _first)
string(SUBSTRING "${ZGADYWANKA_MAKERS_PL}" 1 -1 _rest)
string(TOUPPER "${_first}" _first)
set(CPACK_PACKAGE_VENDOR "${_first}${_rest}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${ZGADYWANKA_SUMMARY_PL})
set(CPACK_PACKAGE_HOMEPAGE_URL ${ZGADYWANKA_HOMEPAGE})
set(CPACK_ZGADYWANKA_NAME ${ZGADYWANKA_NAME})
set(CPACK_ZGADYWANKA_PROGRAM ${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX})
set(CPACK_ZGADYWANKA_WXS ${CMAKE_CURRENT_SOURCE_DIR}/windows/zgadywanka.wxs)
set(CPACK_ZGADYWANKA_WIXL ${ZGADYWANKA_WIXL})
set(CPACK_ZGADYWANKA_MSIBUILD ${ZGADYWANKA_MSIBUILD})
# What chooses the libfaketime that wixl loads, to date the installer.
set(CPACK_ZGADYWANKA_FAKETIME ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/faketime.py)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_ZGADYWANKA_MSI_ARCH x64)
else()
  set(CPACK_ZGADYWANKA_MSI_ARCH x86)
endif()
