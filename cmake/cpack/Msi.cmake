# Run by CPack after it has made a Windows .zip: makes the Windows installer
# (.msi) beside it, with wixl, from windows/zgadywanka.wxs and the same staged
# folder the .zip holds. `cpack -R VERSION` makes it for another version.
#
# Its codes are derived, not drawn at random, so that two builds of one tree
# are the same: the product code from the upgrade code and the version (each
# version is a product of its own, the same for both processors, so that one
# version is installed once), the package code from everything packed. wixl
# stamps the time it runs and a random package code, so it runs with the clock
# frozen at SOURCE_DATE_EPOCH, when that is set, and msibuild then writes the
# derived package code.
set(_staged ${CPACK_TEMPORARY_DIRECTORY})
get_filename_component(_folder ${_staged} NAME)
set(_msi ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
set(_language 1045) # Polish

# run COMMAND...: runs it in the folder that holds the staged one, with the
# clock frozen at SOURCE_DATE_EPOCH when that is set; fails CPack on an error.
function(run)
  set(_env "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    # The library that wixl and msibuild, this machine's own programs, load.
    execute_process(COMMAND ${CPACK_ZGADYWANKA_FAKETIME} library ${CPACK_ZGADYWANKA_WIXL}
                    OUTPUT_VARIABLE _faketime OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(TIMESTAMP _now "%Y-%m-%d %H:%M:%S" UTC) # SOURCE_DATE_EPOCH, as CMake reads it
    set(_env ${CMAKE_COMMAND} -E env LD_PRELOAD=${_faketime} "FAKETIME=${_now}" TZ=UTC)
  endif()
  execute_process(COMMAND ${_env} ${ARGN} WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Every file of the staged folder, by a path relative to the working folder:
# wixl takes no absolute paths. The program gets the Start-menu shortcut.
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE ${_staged} ${_staged}/*)
set(_include "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Include>\n")
set(_contents "${CPACK_PACKAGE_VERSION} ${CPACK_ZGADYWANKA_MSI_ARCH}")
foreach(_file IN LISTS _files)
  if(_file MATCHES "/")
    message(FATAL_ERROR "the installer puts files in one folder, not ${_file}")
  endif()
  string(APPEND _include "  <File Id=\"${_file}\" Source=\"${_folder}/${_file}\"/>\n")
  file(SHA256 ${_staged}/${_file} _hash)
  string(APPEND _contents " ${_file} ${_hash}")
endforeach()
string(APPEND _include "</Include>\n")
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/Files.wxi "${_include}")
file(COPY ${CPACK_ZGADYWANKA_ICON} DESTINATION ${CPACK_TOPLEVEL_DIRECTORY})
get_filename_component(_icon ${CPACK_ZGADYWANKA_ICON} NAME)
file(SHA256 ${CPACK_ZGADYWANKA_ICON} _hash)
string(APPEND _contents " ${_icon} ${_hash}")
file(SHA256 ${CPACK_ZGADYWANKA_WXS} _hash)
string(APPEND _contents " wxs ${_hash}")

string(UUID _product NAMESPACE ${CPACK_ZGADYWANKA_UPGRADE_CODE} NAME "product ${CPACK_PACKAGE_VERSION}"
       TYPE SHA1 UPPER)
string(UUID _package NAMESPACE ${CPACK_ZGADYWANKA_UPGRADE_CODE} NAME "package ${_contents}"
       TYPE SHA1 UPPER)

file(REMOVE ${_msi})
run(${CPACK_ZGADYWANKA_WIXL} --arch ${CPACK_ZGADYWANKA_MSI_ARCH} --includedir . --output ${_msi}
    --define ProductCode=${_product}
    --define UpgradeCode=${CPACK_ZGADYWANKA_UPGRADE_CODE}
    --define Version=${CPACK_PACKAGE_VERSION}
    --define Language=${_language}
    --define Name=${CPACK_ZGADYWANKA_NAME}
    --define Summary=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
    --define Publisher=${CPACK_PACKAGE_VENDOR}
    --define Homepage=${CPACK_PACKAGE_HOMEPAGE_URL}
    --define Icon=${_icon}
    --define Program=${CPACK_ZGADYWANKA_PROGRAM}
    ${CPACK_ZGADYWANKA_WXS})
# The summary's subject, author, platform and language, and the package code.
if(CPACK_ZGADYWANKA_MSI_ARCH STREQUAL "x86")
  set(_platform Intel)
else()
  set(_platform ${CPACK_ZGADYWANKA_MSI_ARCH})
endif()
run(${CPACK_ZGADYWANKA_MSIBUILD} ${_msi} -s ${CPACK_ZGADYWANKA_NAME} ${CPACK_PACKAGE_VENDOR}
    "${_platform}\;${_language}" "{${_package}}")
message(STATUS "- package: ${_msi} generated.")
