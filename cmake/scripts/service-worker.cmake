# Run as a script at build time: writes the home page's service worker from
# its template. The worker keeps FILES (names in SITE, separated by commas;
# the page itself as "./") under the name zgadywanka-VERSION-DIGEST, where DIGEST is
# made from the files' contents, so that any change to them, a release's or
# a developer's, replaces what browsers keep.
#   cmake -D TEMPLATE=... -D OUTPUT=... -D SITE=... -D VERSION=... -D FILES=... -P cmake/scripts/service-worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(_digests "")
set(_names "")
foreach(_file IN LISTS FILES)
  file(SHA256 ${SITE}/${_file} _digest)
  string(APPEND _digests "${_file} ${_digest}\n")
  if(_file STREQUAL "index.html")
    set(_file "./")
  endif()
  list(APPEND _names "\"${_file}\"")
endforeach()
string(SHA256 _digest "${_digests}")
string(SUBSTRING ${_digest} 0 12 _digest)
set(ZGADYWANKA_OFFLINE_CACHE "zgadywanka-${VERSION}-${_digest}")
list(JOIN _names ", " _names)
set(ZGADYWANKA_OFFLINE_FILES "[${_names}]")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
