# Usage: cmake -D MAP=FILE -D BUILD=FOLDER -D OUT=FILE -D PROGRAM=NAME
#              -D VERSION=X.Y.Z -P cmake/scripts/write-notices.cmake
# Writes OUT, the notices of the libraries linked into the program PROGRAM,
# from the linker's map FILE, so that a download that holds the program
# carries what their licences ask of it. Nothing here names a library: they
# are the files the link took code from, as the map shows them (GNU ld's and
# lld's alike): every object file given by an absolute path, and every
# archive a member of which was linked in. The game's own objects, in the
# build folder BUILD, are not among them.
#
# Each such file is found in the Debian package that installed it
# (dpkg-query -S), and OUT gives, package by package, its version, the
# Debian source package its code was built from, the files linked, and its
# copyright file whole: the library's notices and licence. The licence texts
# those files refer to (/usr/share/common-licenses) follow, each once. A
# file that no package installed, or a package without a copyright file,
# fails the build: its notice cannot be found.
#
# The code's source package is the package's own, but for a cross
# toolchain's package P-ARCH-cross, which Debian builds from P's source at
# the version its Built-Using field gives.
#
# A download carries notices and nothing else: a library whose copyright
# file gives first the GNU Lesser (or Library) General Public License (the
# "Files: *" licence of a machine-readable one) fails the build too, as that
# licence asks more of a program that holds it than a notice: the library's
# source beside it, and the means to relink it.

cmake_minimum_required(VERSION 3.20) # cmake_path

foreach(_variable MAP BUILD OUT PROGRAM VERSION)
  if(NOT DEFINED ${_variable})
    message(FATAL_ERROR "notices: ${_variable} is not set")
  endif()
endforeach()

# The files the link took code from.
file(STRINGS "${MAP}" _lines REGEX "/[^ \t():]+\\.(a\\(|o|obj)")
set(_linked)
foreach(_line IN LISTS _lines)
  string(REGEX MATCHALL "(^|[ \t])/[^ \t():]+\\.a\\(" _archives "${_line}")
  string(REGEX MATCHALL "(^|[ \t])/[^ \t():]+\\.o(bj)?([ \t]|:\\(|$)" _objects "${_line}")
  foreach(_file IN LISTS _archives _objects)
    string(REGEX REPLACE "^[ \t]+|(\\(|:\\(|[ \t])$" "" _file "${_file}")
    cmake_path(SET _file NORMALIZE "${_file}")
    cmake_path(IS_PREFIX BUILD "${_file}" NORMALIZE _own)
    if(NOT _own)
      list(APPEND _linked "${_file}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _linked)
list(SORT _linked)
if(NOT _linked)
  message(FATAL_ERROR "notices: ${MAP} shows no library linked into ${PROGRAM}")
endif()

# The Debian package of each: dpkg-query -S prints "PACKAGE[, PACKAGE]: PATH".
function(_notices_owner out path)
  execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE _found
                  RESULT_VARIABLE _status ERROR_QUIET)
  set(_owner "")
  if(_status EQUAL 0)
    string(REPLACE "\n" ";" _found "${_found}")
    foreach(_entry IN LISTS _found)
      string(FIND "${_entry}" ": ${path}" _at REVERSE)
      string(LENGTH "${_entry}" _length)
      string(LENGTH ": ${path}" _tail)
      math(EXPR _end "${_at} + ${_tail}")
      if(_at GREATER 0 AND _end EQUAL _length AND NOT _entry MATCHES "^diversion ")
        string(SUBSTRING "${_entry}" 0 ${_at} _owner)
        string(REGEX REPLACE ",.*" "" _owner "${_owner}")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${_owner}" PARENT_SCOPE)
endfunction()

set(_packages)
foreach(_file IN LISTS _linked)
  _notices_owner(_package "${_file}")
  if(NOT _package)
    file(REAL_PATH "${_file}" _real)
    _notices_owner(_package "${_real}")
  endif()
  if(NOT _package)
    message(FATAL_ERROR "notices: ${_file} is linked into ${PROGRAM}, but no Debian package "
                        "installed it, so its notice and licence cannot be found")
  endif()
  string(MAKE_C_IDENTIFIER "${_package}" _key)
  list(APPEND _files_${_key} "${_file}")
  list(APPEND _packages "${_package}")
endforeach()
list(REMOVE_DUPLICATES _packages)
list(SORT _packages)

set(_rule "========================================================================")
set(_line "------------------------------------------------------------------------")
set(_sections "")
set(_copyrights)
set(_licences)
foreach(_package IN LISTS _packages)
  string(MAKE_C_IDENTIFIER "${_package}" _key)
  execute_process(COMMAND dpkg-query -W "-f=\${Package}\n\${Version}\n\${source:Package}\n\${source:Version}\n\${Built-Using}"
                          "${_package}"
                  OUTPUT_VARIABLE _fields COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" _fields "${_fields}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _version)
  list(GET _fields 2 _source)
  list(GET _fields 3 _source_version)
  list(LENGTH _fields _count)
  set(_built_using "")
  if(_count GREATER 4)
    list(GET _fields 4 _built_using)
  endif()
  set(_copyright /usr/share/doc/${_name}/copyright)
  if(NOT EXISTS "${_copyright}")
    message(FATAL_ERROR "notices: ${_package} has no ${_copyright}: the notice of what "
                        "${PROGRAM} links from it (${_files_${_key}}) cannot be found")
  endif()
  file(READ "${_copyright}" _text)
  # Packages of one source may share one copyright file, given once.
  file(REAL_PATH "${_copyright}" _real)
  set(_copyright_text "${_copyright}:\n\n${_text}")
  if(_real IN_LIST _copyrights)
    set(_copyright_text "${_copyright}: the same file as ${_real}, given above.\n")
  endif()
  list(APPEND _copyrights "${_real}")

  # The source package of its code.
  set(_code "${_source}")
  set(_code_version "${_source_version}")
  if(_name MATCHES "^(.+)-[a-z0-9]+-cross$")
    set(_native "${CMAKE_MATCH_1}")
    execute_process(COMMAND apt-cache show --no-all-versions "${_native}"
                    OUTPUT_VARIABLE _native_fields ERROR_QUIET)
    set(_code "${_native}")
    if(_native_fields MATCHES "(^|\n)Source: ([^ \n]+)")
      set(_code "${CMAKE_MATCH_2}")
    endif()
    string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" _pattern "${_code}")
    string(REGEX MATCH "(^|, )${_pattern} \\(= ([^)]+)\\)" _match "${_built_using}")
    if(NOT _match)
      message(FATAL_ERROR "notices: ${_name} names no version of ${_code} in its Built-Using "
                          "(${_built_using}), so the source of its code is not known")
    endif()
    set(_code_version "${CMAKE_MATCH_2}")
  endif()

  string(JOIN "\n  " _files_text ${_files_${_key}})
  set(_built "")
  if(_built_using)
    set(_built "\nbuilt using ${_built_using}")
  endif()
  string(APPEND _sections "\n${_rule}\n${_name} ${_version}, code of ${_code} ${_code_version}"
         " (Debian's source package ${_source} ${_source_version}${_built})\n"
         "linked into ${PROGRAM} from:\n  ${_files_text}\n"
         "${_line}\n${_copyright_text}")

  # The licence texts it refers to.
  string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+_.-]*[A-Za-z0-9+_-]" _refers "${_text}")
  foreach(_licence IN LISTS _refers)
    if(EXISTS "${_licence}")
      file(REAL_PATH "${_licence}" _licence)
      list(APPEND _licences "${_licence}")
    endif()
  endforeach()

  # The licence it gives first: its main one.
  set(_first "")
  if(_text MATCHES "^Format: ")
    if(_text MATCHES "\nFiles: \\*\n([^\n]+\n)*License: ([^\n]+)")
      set(_first "${CMAKE_MATCH_2}")
    endif()
  else()
    string(REGEX REPLACE "[ \t\n]+" " " _flat "${_text}")
    if(_flat MATCHES "GNU (Lesser |Library )?General Public License")
      set(_first "${CMAKE_MATCH_0}")
    endif()
  endif()
  if(_first MATCHES "Lesser|Library|LGPL")
    message(FATAL_ERROR "notices: ${PROGRAM} holds code of ${_code} (${_files_${_key}}), "
                        "which is under the LGPL (${_first}): that licence asks for the library's "
                        "source and a way to relink beside the program, which no download "
                        "carries. Link another library, or link it dynamically")
  endif()
endforeach()
list(REMOVE_DUPLICATES _licences)
list(SORT _licences)

string(JOIN ", " _names ${_packages})
string(CONCAT _out "Zgadywanka ${VERSION}: the libraries linked into ${PROGRAM}\n\n"
         "Besides the game's own code, under its licence (LICENSE), ${PROGRAM}\n"
         "holds code of the libraries below, linked into it when it was built from\n"
         "Debian's packages ${_names}.\n"
         "For each package: its version, the source its code was built from, the\n"
         "files linked, and its copyright file, which gives the library's notices\n"
         "and licences. The licence texts those files refer to follow at the end.\n"
         "${_sections}")
foreach(_licence IN LISTS _licences)
  file(READ "${_licence}" _text)
  string(APPEND _out "\n${_rule}\n${_licence}:\n\n${_text}")
endforeach()
file(WRITE "${OUT}" "${_out}")
