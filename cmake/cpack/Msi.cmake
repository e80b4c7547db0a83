# Run by CPack after it has made a Windows .zip: makes the Windows installer
# (.msi) beside it, with wixl, from windows/zgadywanka.wxs and the same staged
# folder the .zip holds. `cpack -R VERSION` makes it for another version.
#
# Its codes are name-based UUIDs, not drawn at random, so that two builds of
# one tree are the same: the product code from the version and the processor
# (Windows Installer wants each version, and the 32- and 64-bit builds, to be
# products of their own), the component codes from the processor, the package
# code from everything packed. wixl stamps the time it runs and a random package
# code, so it runs with the clock frozen at SOURCE_DATE_EPOCH, when that is
# set, and msibuild then writes the derived package code.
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
set(_contents "${CPACK_PACKAGE_VERSION} ${CPACK_ZGADYWANKA_MSI_ARCH} ${CPACK_PACKAGE_VENDOR} ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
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

string(UUID _product NAMESPACE ${CPACK_ZGADYWANKA_UPGRADE_CODE}
       NAME "product ${CPACK_PACKAGE_VERSION} ${CPACK_ZGADYWANKA_MSI_ARCH}" TYPE SHA1 UPPER)
# A 64-bit component is another component than its 32-bit build, with a code
# of its own, and is marked as 64-bit.
foreach(_component Game Programs)
  string(UUID _${_component} NAMESPACE ${CPACK_ZGADYWANKA_UPGRADE_CODE}
         NAME "component ${_component} ${CPACK_ZGADYWANKA_MSI_ARCH}" TYPE SHA1 UPPER)
endforeach()
if(CPACK_ZGADYWANKA_MSI_ARCH STREQUAL "x86")
  set(_win64 no)
else()
  set(_win64 yes)
endif()
string(UUID _package NAMESPACE ${CPACK_ZGADYWANKA_UPGRADE_CODE} NAME "package ${_contents}"
       TYPE SHA1 UPPER)

file(REMOVE ${_msi})
run(${CPACK_ZGADYWANKA_WIXL} --arch ${CPACK_ZGADYWANKA_MSI_ARCH} --includedir . --output ${_msi}
    --define ProductCode=${_product}
    --define UpgradeCode=${CPACK_ZGADYWANKA_UPGRADE_CODE}
    --define GameComponent=${_Game}
    --define ProgramsComponent=${_Programs}
    --define Win64=${_win64}
    --define Version=${CPACK_PACKAGE_VERSION}
    --define Language=${_language}
    --define Name=${CPACK_ZGADYWANKA_NAME}
    --define Homepage=${CPACK_PACKAGE_HOMEPAGE_URL}
    --define Icon=${_icon}
    --define Program=${CPACK_ZGADYWANKA_PROGRAM}
    ${CPACK_ZGADYWANKA_WXS})
# The database's codepage, which wixl leaves unset though it writes its
# strings in the one the .wxs gives: Windows-1250, Polish Windows' own.
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/_ForceCodepage.idt "\r\n\r\n1250\t_ForceCodepage\r\n")
run(${CPACK_ZGADYWANKA_MSIBUILD} ${_msi} -i _ForceCodepage.idt)
# What a player reads, in Polish, each where the .wxs names it @Name@: TABLE
# COLUMN NAME TEXT. msibuild's SQL writes it in the database's codepage.
set(_texts
    "Property|Value|Publisher|${CPACK_PACKAGE_VENDOR}"
    "Shortcut|Description|Summary|${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
    "Shortcut|Description|Guide|Jak grać: instrukcja gry ${CPACK_ZGADYWANKA_NAME}"
    "LaunchCondition|Description|Newer|Zainstalowana jest już nowsza wersja gry [ProductName]. Aby zainstalować tę wersję, najpierw odinstaluj nowszą.")
foreach(_text IN LISTS _texts)
  string(REPLACE "|" ";" _text "${_text}")
  list(GET _text 0 _table)
  list(GET _text 1 _column)
  list(GET _text 2 _name)
  list(GET _text 3 _words)
  run(${CPACK_ZGADYWANKA_MSIBUILD} ${_msi} -q
      "UPDATE `${_table}` SET `${_column}` = '${_words}' WHERE `${_column}` = '@${_name}@'")
endforeach()
# The other processor's build of this version is an older product too, which
# this one replaces (wixl has no AllowSameVersionUpgrades): the upgrade row
# takes its highest version inclusive (msidbUpgradeAttributesVersionMaxInclusive,
# 512). It is a column of the row's key, which SQL cannot update.
run(${CPACK_ZGADYWANKA_MSIBUILD} ${_msi} -q
    "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'")
run(${CPACK_ZGADYWANKA_MSIBUILD} ${_msi} -q
    "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${CPACK_ZGADYWANKA_UPGRADE_CODE}}', '${CPACK_PACKAGE_VERSION}', 513, 'WIX_UPGRADE_DETECTED')")
# The summary's subject, author, platform and language, and the package code.
# msibuild writes the author's bytes as they are given, and the summary's
# codepage is the database's, so the author goes in Windows-1250.
if(CPACK_ZGADYWANKA_MSI_ARCH STREQUAL "x86")
  set(_platform Intel)
else()
  set(_platform ${CPACK_ZGADYWANKA_MSI_ARCH})
endif()
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/author.txt "${CPACK_PACKAGE_VENDOR}")
execute_process(COMMAND iconv -f UTF-8 -t WINDOWS-1250 author.txt
                WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} OUTPUT_VARIABLE _author
                COMMAND_ERROR_IS_FATAL ANY)
run(${CPACK_ZGADYWANKA_MSIBUILD} ${_msi} -s ${CPACK_ZGADYWANKA_NAME} ${_author}
    "${_platform}\;${_language}" "{${_package}}")
message(STATUS "- package: ${_msi} generated.")
