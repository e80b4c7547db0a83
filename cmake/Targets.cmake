# Reads what the game is built for from the presets, the one place that names
# it. Each target has a file of its own, targets/PRESET.json, which
# CMakePresets.json includes: its configure, build, test, package and
# workflow presets, and its record, the configure preset's vendor object
# "zgadywanka". targets/common.json holds what the targets build on (the
# hidden presets of each kind, with their kind's record), and CMakePresets.json's
# own vendor object names the Debian releases the project is proven on
# (debianReleases, each a codename and a version) and, by its code name, the
# one CI's machines run (machine), where the release is made. A target is a
# configure preset that has a package preset. The
# record's fields, each followed through "inherits" (the first preset that
# sets it gives it), but packages, which every preset on the way adds to:
#   packages  the Debian packages its build and tests need, ARCH-qualified
#             for another architecture's (dpkg then takes that architecture)
#   recommends  true where those packages work only with what they
#             recommend (Wine's libraries and fonts): they are installed with it
#   debian    the Debian architecture of its programs, for a Linux target
#   deb       true for a target that ships a .deb (for its architecture)
#   debDownload  the home page's words for that .deb, after the names of
#             the Debian releases it is for
#   releases  the code names of the Debian releases it is built and tested
#             on, and its .deb made for; all of them where it names none
#   download  how the home page names the machines its download is for
#   elf       words the ELF header of its program holds (readelf -h), the
#             machine first, for a Linux target
#   runs      the Debian architecture whose programs its tests start, where
#             the kernel must run them: a Linux target's own, 32-bit Wine's
#   qemu      QEMU's name for that architecture's processor, for the kernel's
#             handler where it runs no such programs: a Linux target's is its
#             emulator's, /usr/bin/qemu-NAME
# Its system, processor and emulator are its cache variables. The processor
# qemu emulates is the emulator's "-cpu" argument, if it has one.
#
# zgadywanka_read_targets(FILE) sets ZGADYWANKA_TARGETS, the targets' preset
# names in the order the files are included, and for each preset P
# ZGADYWANKA_TARGET_<P>_<F> for F in system, processor, cpu, packages (a
# list), recommends and deb (ON or OFF), debDownload, releases (a list),
# debian, download, elf (a list), runs and qemu, empty where the preset has
# none; ZGADYWANKA_DEBIAN_RELEASES, the releases as CODENAME:VERSION; and
# ZGADYWANKA_CI_MACHINE, the code name of CI's machines' release. A release
# that is none of those, named by a target or as CI's, stops it.
# zgadywanka_targets_json(FILE OUT) sets OUT to all of that as JSON, the one
# form in which everything else reads the records: the build writes it as
# targets.json for the page's maker and the tests
# (zgadywanka_write_targets(FILE OUT)), and cmake/scripts/print-targets.cmake
# prints it for CI's scripts, which query it with jq (.ci/lib/facts.sh).

# _zgadywanka_preset_files(OUT FILE): FILE and every presets file it
# includes, depth first, each once; an included file's path is relative to
# the file that includes it.
function(_zgadywanka_preset_files out file)
  set(_files ${${out}})
  if(file IN_LIST _files)
    return()
  endif()
  list(APPEND _files ${file})
  file(READ ${file} _json)
  string(JSON _type ERROR_VARIABLE _error TYPE "${_json}")
  if(_error)
    message(FATAL_ERROR "${file}: ${_error}")
  endif()
  get_filename_component(_folder ${file} DIRECTORY)
  string(JSON _count ERROR_VARIABLE _none LENGTH "${_json}" include)
  if(NOT _none AND _count GREATER 0)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE ${_last})
      string(JSON _included GET "${_json}" include ${_i})
      get_filename_component(_included ${_included} ABSOLUTE BASE_DIR ${_folder})
      _zgadywanka_preset_files(_files ${_included})
    endforeach()
  endif()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# _zgadywanka_presets(OUT FILE KIND): the presets of KIND (configurePresets,
# packagePresets) of FILE and of every file it includes, as one JSON array.
function(_zgadywanka_presets out file kind)
  set(_files "")
  _zgadywanka_preset_files(_files ${file})
  set(_all "[]")
  set(_n 0)
  foreach(_file IN LISTS _files)
    file(READ ${_file} _json)
    string(JSON _count ERROR_VARIABLE _none LENGTH "${_json}" ${kind})
    if(_none OR _count EQUAL 0)
      continue()
    endif()
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE ${_last})
      string(JSON _preset GET "${_json}" ${kind} ${_i})
      string(JSON _all SET "${_all}" ${_n} "${_preset}")
      math(EXPR _n "${_n} + 1")
    endforeach()
  endforeach()
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

# _zgadywanka_chain(OUT PRESETS NAME): NAME and the presets it inherits from,
# each from the first it names, nearest first.
function(_zgadywanka_chain out presets name)
  set(_chain "")
  string(JSON _count LENGTH "${presets}")
  math(EXPR _last "${_count} - 1")
  while(name)
    list(APPEND _chain ${name})
    set(_next "")
    foreach(_i RANGE ${_last})
      string(JSON _name GET "${presets}" ${_i} name)
      if(_name STREQUAL name)
        string(JSON _next ERROR_VARIABLE _none GET "${presets}" ${_i} inherits)
        if(_none)
          set(_next "")
        elseif(_next MATCHES "^\\[")
          string(JSON _next GET "${presets}" ${_i} inherits 0)
        endif()
        break()
      endif()
    endforeach()
    set(name "${_next}")
  endwhile()
  set(${out} ${_chain} PARENT_SCOPE)
endfunction()

# _zgadywanka_field(OUT PRESETS CHAIN KEY...): the value at the path KEY...
# (cacheVariables VARIABLE, or vendor zgadywanka FIELD) in the nearest preset
# of CHAIN that sets it, as JSON for an array; empty where none does. With
# ALL before KEY, the values of every preset of CHAIN that sets it, nearest
# first, as a list.
function(_zgadywanka_field out presets chain)
  set(_all FALSE)
  if(ARGV3 STREQUAL "ALL")
    set(_all TRUE)
    list(REMOVE_AT ARGN 0)
  endif()
  set(_values "")
  string(JSON _count LENGTH "${presets}")
  math(EXPR _last "${_count} - 1")
  foreach(_link IN LISTS chain)
    foreach(_i RANGE ${_last})
      string(JSON _name GET "${presets}" ${_i} name)
      if(_name STREQUAL _link)
        string(JSON _value ERROR_VARIABLE _missing GET "${presets}" ${_i} ${ARGN})
        if(NOT _missing AND NOT _all)
          set(${out} "${_value}" PARENT_SCOPE)
          return()
        elseif(NOT _missing)
          list(APPEND _values "${_value}")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} "${_values}" PARENT_SCOPE)
endfunction()

# _zgadywanka_words(OUT JSON): a JSON array of strings as a CMake list.
function(_zgadywanka_words out json)
  set(_list "")
  string(JSON _count LENGTH "${json}")
  if(_count GREATER 0)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE ${_last})
      string(JSON _word GET "${json}" ${_i})
      list(APPEND _list "${_word}")
    endforeach()
  endif()
  set(${out} "${_list}" PARENT_SCOPE)
endfunction()

function(zgadywanka_read_targets file)
  _zgadywanka_presets(_configure ${file} configurePresets)
  _zgadywanka_presets(_package ${file} packagePresets)
  string(JSON _count LENGTH "${_package}")
  math(EXPR _last "${_count} - 1")
  set(_targets "")
  foreach(_i RANGE ${_last})
    string(JSON _preset ERROR_VARIABLE _hidden GET "${_package}" ${_i} configurePreset)
    if(_hidden) # an abstract package preset, which only others inherit
      continue()
    endif()
    list(APPEND _targets ${_preset})
    set(_target ZGADYWANKA_TARGET_${_preset})
    _zgadywanka_chain(_chain "${_configure}" ${_preset})
    _zgadywanka_field(_system "${_configure}" "${_chain}" cacheVariables CMAKE_SYSTEM_NAME)
    _zgadywanka_field(_processor "${_configure}" "${_chain}" cacheVariables CMAKE_SYSTEM_PROCESSOR)
    _zgadywanka_field(_emulator "${_configure}" "${_chain}" cacheVariables
                      CMAKE_CROSSCOMPILING_EMULATOR)
    set(_qemu "")
    set(_cpu "")
    if(_emulator MATCHES "^[^;]*/qemu-([^/;]+)(;|$)")
      set(_qemu ${CMAKE_MATCH_1})
      list(FIND _emulator "-cpu" _at)
      if(_at GREATER -1)
        math(EXPR _at "${_at} + 1")
        list(GET _emulator ${_at} _cpu)
      endif()
    endif()
    foreach(_field debian deb debDownload releases download elf runs qemu)
      _zgadywanka_field(_value "${_configure}" "${_chain}" vendor zgadywanka ${_field})
      if(_field MATCHES "^(elf|releases)$" AND _value)
        _zgadywanka_words(_value "${_value}")
      endif()
      if(_value OR NOT _field STREQUAL "qemu") # a record's qemu before the emulator's
        set(_${_field} "${_value}")
      endif()
    endforeach()
    if(NOT _deb)
      set(_deb OFF)
    endif()
    _zgadywanka_field(_recommends "${_configure}" "${_chain}" vendor zgadywanka recommends)
    if(NOT _recommends)
      set(_recommends OFF)
    endif()
    if(NOT _runs AND _system STREQUAL "Linux")
      set(_runs ${_debian})
    endif()
    _zgadywanka_field(_values "${_configure}" "${_chain}" ALL vendor zgadywanka packages)
    set(_packages "")
    foreach(_value IN LISTS _values)
      _zgadywanka_words(_words "${_value}")
      list(APPEND _packages ${_words})
    endforeach()
    set(_${_preset}_releases "${_releases}")
    foreach(_field system processor cpu packages recommends debian deb debDownload download elf
                   runs qemu)
      set(${_target}_${_field} "${_${_field}}" PARENT_SCOPE)
    endforeach()
  endforeach()
  set(ZGADYWANKA_TARGETS ${_targets} PARENT_SCOPE)

  file(READ ${file} _json)
  string(JSON _count LENGTH "${_json}" vendor zgadywanka debianReleases)
  math(EXPR _last "${_count} - 1")
  set(_releases "")
  set(_codenames "")
  foreach(_i RANGE ${_last})
    string(JSON _codename GET "${_json}" vendor zgadywanka debianReleases ${_i} codename)
    string(JSON _version GET "${_json}" vendor zgadywanka debianReleases ${_i} version)
    list(APPEND _releases ${_codename}:${_version})
    list(APPEND _codenames ${_codename})
  endforeach()
  set(ZGADYWANKA_DEBIAN_RELEASES ${_releases} PARENT_SCOPE)
  string(JSON _machine ERROR_VARIABLE _none GET "${_json}" vendor zgadywanka machine)
  if(_none OR NOT _machine IN_LIST _codenames)
    message(FATAL_ERROR "${file}: CI's machines' release, vendor.zgadywanka.machine, "
                        "is none of its debianReleases (${_codenames})")
  endif()
  set(ZGADYWANKA_CI_MACHINE ${_machine} PARENT_SCOPE)
  # A target that names no releases is built on every one.
  foreach(_preset IN LISTS _targets)
    if(NOT _${_preset}_releases)
      set(_${_preset}_releases ${_codenames})
    endif()
    foreach(_release IN LISTS _${_preset}_releases)
      if(NOT _release IN_LIST _codenames)
        message(FATAL_ERROR "${file}: the target ${_preset} names the release ${_release}, "
                            "which is none of debianReleases (${_codenames})")
      endif()
    endforeach()
    set(ZGADYWANKA_TARGET_${_preset}_releases ${_${_preset}_releases} PARENT_SCOPE)
  endforeach()
endfunction()

# _zgadywanka_json_words(OUT LIST): LIST as a JSON array of strings.
function(_zgadywanka_json_words out)
  set(_words "[]")
  set(_w 0)
  foreach(_word IN LISTS ARGN)
    string(JSON _words SET "${_words}" ${_w} "\"${_word}\"")
    math(EXPR _w "${_w} + 1")
  endforeach()
  set(${out} "${_words}" PARENT_SCOPE)
endfunction()

# zgadywanka_targets_json(FILE OUT): {"targets": [...], "debianReleases":
# [{"codename", "version"}...], "machine"}, each target an object of its
# preset and every field zgadywanka_read_targets sets, lists as arrays and
# ON/OFF as true/false.
function(zgadywanka_targets_json file out)
  zgadywanka_read_targets(${file})
  set(_json "{\"targets\": [], \"debianReleases\": [], \"machine\": \"${ZGADYWANKA_CI_MACHINE}\"}")
  set(_i 0)
  foreach(_preset IN LISTS ZGADYWANKA_TARGETS)
    set(_target "{\"preset\": \"${_preset}\"}")
    foreach(_field system processor cpu debian debDownload download runs qemu)
      string(JSON _target SET "${_target}" ${_field} "\"${ZGADYWANKA_TARGET_${_preset}_${_field}}\"")
    endforeach()
    foreach(_field deb recommends)
      if(ZGADYWANKA_TARGET_${_preset}_${_field})
        string(JSON _target SET "${_target}" ${_field} true)
      else()
        string(JSON _target SET "${_target}" ${_field} false)
      endif()
    endforeach()
    foreach(_field packages elf releases)
      _zgadywanka_json_words(_words ${ZGADYWANKA_TARGET_${_preset}_${_field}})
      string(JSON _target SET "${_target}" ${_field} "${_words}")
    endforeach()
    string(JSON _json SET "${_json}" targets ${_i} "${_target}")
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(_i 0)
  foreach(_release IN LISTS ZGADYWANKA_DEBIAN_RELEASES)
    string(REPLACE ":" ";" _release ${_release})
    list(GET _release 0 _codename)
    list(GET _release 1 _version)
    string(JSON _json SET "${_json}" debianReleases ${_i}
           "{\"codename\": \"${_codename}\", \"version\": \"${_version}\"}")
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out} "${_json}" PARENT_SCOPE)
endfunction()

# zgadywanka_write_targets(FILE OUT): that JSON, written to the file OUT.
function(zgadywanka_write_targets file out)
  zgadywanka_targets_json(${file} _json)
  file(WRITE ${out} "${_json}\n")
endfunction()
