# Run as a script at build time: writes the home page's service worker from
# its template. The worker keeps FILES (names in SITE, separated by commas;
# the page itself as "./"), each checked against its SHA-256, and those of
# LATER among them only once the page asks for them. They are kept under a
# name that holds VERSION and a digest made from the files' contents, so
# that any change to them, a release's or a developer's, replaces what
# browsers keep.
#   cmake -D TEMPLATE=... -D OUTPUT=... -D SITE=... -D VERSION=... -D FILES=...
#         -D LATER=... -P cmake/scripts/service-worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
string(REPLACE "," ";" LATER "${LATER}")
set(_digests "")
set(_files "")
foreach(_file IN LISTS FILES)
  file(SHA256 ${SITE}/${_file} _digest)
  string(APPEND _digests "${_file} ${_digest}\n")
  set(_name "${_file}")
  if(_file STREQUAL "index.html")
    set(_name "./")
  endif()
  list(APPEND _files "  \"${_name}\": \"${_digest}\"")
endforeach()
string(SHA256 _digest "${_digests}")
string(SUBSTRING ${_digest} 0 12 _digest)
set(ZGADYWANKA_OFFLINE_RELEASE "${VERSION}-${_digest}")
list(JOIN _files ",\n" _files)
set(ZGADYWANKA_OFFLINE_FILES "{\n${_files},\n}")
set(_later "")
foreach(_file IN LISTS LATER)
  list(APPEND _later "\"${_file}\"")
endforeach()
list(JOIN _later ", " _later)
set(ZGADYWANKA_OFFLINE_LATER "[${_later}]")
# Without its comments and its lines' indenting, which a phone need not
# download, as the page's script (page-script.cmake).
file(READ ${TEMPLATE} _worker)
string(CONFIGURE "${_worker}" _worker @ONLY)
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" _worker "\n${_worker}")
string(REGEX REPLACE "\n[ \t]+" "\n" _worker "${_worker}")
string(REGEX REPLACE "[ \t]+// [^\n]*" "" _worker "${_worker}")
string(REGEX REPLACE "^\n" "" _worker "${_worker}")
file(WRITE ${OUTPUT} "${_worker}")
