# Reads what the game is built for from CMakePresets.json, the one place that
# names it: each target is a configure preset that has a package preset, and
# the Debian releases the project is proven on are the file's own vendor
# object. What CI, the release, the home page and the tests must know of a
# target beyond its cache variables stands in the preset's vendor object
# "zgadywanka", whose fields are:
#   debian    the Debian architecture of its .deb, for a Linux target with one
#   download  how the home page names the machines its download is for
#   deb       the same for its .deb, after the Debian releases' names
#   elf       words the ELF header of its program holds (readelf -h), the
#             machine first, for a Linux target
# Its system, processor and emulator are its cache variables, followed through
# "inherits"; the qemu name is the emulator's, /usr/bin/qemu-NAME, and the
# processor qemu emulates is the emulator's "-cpu" argument, if it has one.
#
# zgadywanka_read_targets(FILE) sets ZGADYWANKA_TARGETS, the targets' preset
# names in the file's order, and for each preset P ZGADYWANKA_TARGET_<P>_<F>
# for F in system, processor, qemu, cpu, debian, download, deb and elf (a list),
# empty where the preset has none; and ZGADYWANKA_DEBIAN_RELEASES, the
# releases as CODENAME:VERSION, the one these machines run first.
# zgadywanka_write_targets(FILE OUT) writes the same as JSON, for the page's
# maker and the tests. cmake/scripts/targets.cmake prints them for CI.

# _zgadywanka_preset_field(OUT JSON NAME KEY...): the value at the path KEY...
# (cacheVariables VARIABLE, or vendor zgadywanka FIELD, as JSON for an array)
# in the configure preset NAME, or in the first preset it inherits from that
# sets it; empty where none does.
function(_zgadywanka_preset_field out json name)
  string(JSON _count LENGTH "${json}" configurePresets)
  math(EXPR _last "${_count} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _name GET "${json}" configurePresets ${_i} name)
    if(NOT _name STREQUAL name)
      continue()
    endif()
    string(JSON _value ERROR_VARIABLE _missing GET "${json}" configurePresets ${_i} ${ARGN})
    if(NOT _missing)
      set(${out} "${_value}" PARENT_SCOPE)
      return()
    endif()
    string(JSON _parent ERROR_VARIABLE _none GET "${json}" configurePresets ${_i} inherits)
    if(NOT _none)
      if(_parent MATCHES "^\\[")
        string(JSON _parent GET "${json}" configurePresets ${_i} inherits 0)
      endif()
      _zgadywanka_preset_field(_value "${json}" ${_parent} ${ARGN})
      set(${out} "${_value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(zgadywanka_read_targets file)
  file(READ ${file} _json)
  string(JSON _count LENGTH "${_json}" packagePresets)
  math(EXPR _last "${_count} - 1")
  set(_targets "")
  foreach(_i RANGE ${_last})
    string(JSON _preset ERROR_VARIABLE _hidden GET "${_json}" packagePresets ${_i} configurePreset)
    if(_hidden) # an abstract package preset, which only others inherit
      continue()
    endif()
    list(APPEND _targets ${_preset})
    set(_target ZGADYWANKA_TARGET_${_preset})
    _zgadywanka_preset_field(_system "${_json}" ${_preset} cacheVariables CMAKE_SYSTEM_NAME)
    _zgadywanka_preset_field(_processor "${_json}" ${_preset} cacheVariables CMAKE_SYSTEM_PROCESSOR)
    _zgadywanka_preset_field(_emulator "${_json}" ${_preset} cacheVariables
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
    set(${_target}_system "${_system}" PARENT_SCOPE)
    set(${_target}_processor "${_processor}" PARENT_SCOPE)
    set(${_target}_qemu "${_qemu}" PARENT_SCOPE)
    set(${_target}_cpu "${_cpu}" PARENT_SCOPE)
    foreach(_field debian download deb elf)
      _zgadywanka_preset_field(_value "${_json}" ${_preset} vendor zgadywanka ${_field})
      if(_field STREQUAL "elf" AND _value)
        string(JSON _words LENGTH "${_value}")
        math(EXPR _words "${_words} - 1")
        set(_list "")
        foreach(_w RANGE ${_words})
          string(JSON _word GET "${_value}" ${_w})
          list(APPEND _list "${_word}")
        endforeach()
        set(_value "${_list}")
      endif()
      set(${_target}_${_field} "${_value}" PARENT_SCOPE)
    endforeach()
  endforeach()
  set(ZGADYWANKA_TARGETS ${_targets} PARENT_SCOPE)

  string(JSON _count LENGTH "${_json}" vendor zgadywanka debianReleases)
  math(EXPR _last "${_count} - 1")
  set(_releases "")
  foreach(_i RANGE ${_last})
    string(JSON _codename GET "${_json}" vendor zgadywanka debianReleases ${_i} codename)
    string(JSON _version GET "${_json}" vendor zgadywanka debianReleases ${_i} version)
    list(APPEND _releases ${_codename}:${_version})
  endforeach()
  set(ZGADYWANKA_DEBIAN_RELEASES ${_releases} PARENT_SCOPE)
endfunction()

function(zgadywanka_write_targets file out)
  zgadywanka_read_targets(${file})
  set(_json "{\"targets\": [], \"debianReleases\": []}")
  set(_i 0)
  foreach(_preset IN LISTS ZGADYWANKA_TARGETS)
    set(_target "{\"preset\": \"${_preset}\"}")
    foreach(_field system processor qemu cpu debian download deb)
      string(JSON _target SET "${_target}" ${_field} "\"${ZGADYWANKA_TARGET_${_preset}_${_field}}\"")
    endforeach()
    set(_words "[]")
    set(_w 0)
    foreach(_word IN LISTS ZGADYWANKA_TARGET_${_preset}_elf)
      string(JSON _words SET "${_words}" ${_w} "\"${_word}\"")
      math(EXPR _w "${_w} + 1")
    endforeach()
    string(JSON _target SET "${_target}" elf "${_words}")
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
  file(WRITE ${out} "${_json}\n")
endfunction()
