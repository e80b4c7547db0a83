# The home page, with the game playable on it: main.cpp compiled to
# WebAssembly (cmake/toolchains/wasm32-wasi.cmake), made able to wait for the
# player by binaryen's Asyncify, and the page around it, in site/. It is
# installed and packaged as one folder, the .zip that a static host serves as
# it is. ZGADYWANKA_DOWNLOADS names a release's folder, whose files the page
# then lists with their sizes.
find_program(ZGADYWANKA_WASM_OPT wasm-opt REQUIRED) # Debian's binaryen
find_package(Python3 3.8 REQUIRED COMPONENTS Interpreter)
set(ZGADYWANKA_DOWNLOADS "" CACHE PATH "A release's folder, whose files the home page lists")

# The linked module keeps none of the debug information of Debian's libc.a.
set_target_properties(zgadywanka PROPERTIES SUFFIX .wasm)
target_link_options(zgadywanka PRIVATE -Wl,--strip-all)

set(_site ${CMAKE_CURRENT_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${_site})
set(_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
# Only fd_read suspends the game; Asyncify instruments what leads to it.
add_custom_command(OUTPUT ${_site}/zgadywanka.wasm
                   COMMAND ${ZGADYWANKA_WASM_OPT} $<TARGET_FILE:zgadywanka> -Oz --asyncify
                           --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read
                           --strip-debug --strip-producers -o ${_site}/zgadywanka.wasm
                   DEPENDS zgadywanka VERBATIM)

set(_downloads)
if(ZGADYWANKA_DOWNLOADS)
  set(_downloads --downloads ${ZGADYWANKA_DOWNLOADS})
endif()
# The copyright line in Polish: its years, from LICENSE, and the holder as
# the page names the game's makers.
string(REGEX MATCH "[0-9][0-9-]*" _years "${ZGADYWANKA_COPYRIGHT}")
set(_copyright "Prawa autorskie © ${_years} ${ZGADYWANKA_MAKERS_PL}")
# The fingerprint of the release key, which the page gives beside the key, as
# gpg reads it from the tree's copy, in gpg's groups of four.
# (Its keyring is the build's own, empty: a build's HOME may have none.)
find_program(ZGADYWANKA_GPG gpg REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gnupg)
file(CHMOD ${CMAKE_CURRENT_BINARY_DIR}/gnupg PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${ZGADYWANKA_GPG} --batch --homedir ${CMAKE_CURRENT_BINARY_DIR}/gnupg
                        --show-keys --with-colons
                        ${CMAKE_CURRENT_SOURCE_DIR}/debian/upstream/signing-key.asc
                OUTPUT_VARIABLE _key COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\nfpr:+([0-9A-F]+):" _ "${_key}")
set(_hex "${CMAKE_MATCH_1}")
set(_fingerprint "")
foreach(_at RANGE 0 36 4)
  string(SUBSTRING "${_hex}" ${_at} 4 _group)
  if(_at EQUAL 20)
    string(APPEND _fingerprint " ")
  endif()
  string(APPEND _fingerprint " ${_group}")
endforeach()
string(STRIP "${_fingerprint}" _fingerprint)
# Its news: the players' items of NEWS's newest entry, as cmake/News.cmake reads them.
set(_players ${CMAKE_CURRENT_BINARY_DIR}/news-players.txt)
add_custom_command(OUTPUT ${_site}/index.html
                   COMMAND ${CMAKE_COMMAND} -D FIELD=players -D OUT=${_players}
                           -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/print-news.cmake
                   COMMAND ${Python3_EXECUTABLE} ${_web}/page.py ${_web}/index.html.in
                           ${_site}/index.html --news ${_players}
                           --targets ${CMAKE_CURRENT_BINARY_DIR}/targets.json ${_downloads}
                           --fact name=${ZGADYWANKA_NAME} --fact version=${ZGADYWANKA_VERSION}
                           --fact summary=${ZGADYWANKA_SUMMARY}
                           --fact homepage=${ZGADYWANKA_HOMEPAGE}
                           "--fact=fingerprint=${_fingerprint}"
                           --fact summary_pl=${ZGADYWANKA_SUMMARY_PL}
                           --fact copyright=${_copyright}
                           --fact screenshot_width=${ZGADYWANKA_SCREENSHOT_WIDTH}
                           --fact screenshot_height=${ZGADYWANKA_SCREENSHOT_HEIGHT}
                   DEPENDS ${_web}/page.py ${_web}/sha256sums.py ${_web}/index.html.in NEWS
                           debian/upstream/signing-key.asc
                           cmake/News.cmake cmake/scripts/print-news.cmake
                           ${CMAKE_CURRENT_BINARY_DIR}/targets.json VERBATIM)

# The page's script, the game's system layer in front of it, and its style
# sheet, without the comments and indenting that only their readers need.
add_custom_command(OUTPUT ${_site}/zgadywanka.js
                   COMMAND ${CMAKE_COMMAND} -D IN=${_web}/wasi.js,${_web}/zgadywanka.js
                           -D OUT=${_site}/zgadywanka.js
                           -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/page-script.cmake
                   DEPENDS ${_web}/wasi.js ${_web}/zgadywanka.js cmake/scripts/page-script.cmake
                   VERBATIM)
add_custom_command(OUTPUT ${_site}/zgadywanka.css
                   COMMAND ${CMAKE_COMMAND} -D IN=${_web}/zgadywanka.css
                           -D OUT=${_site}/zgadywanka.css
                           -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/page-script.cmake
                   DEPENDS ${_web}/zgadywanka.css cmake/scripts/page-script.cmake VERBATIM)

# The page's other files, copied as they are.
set(_copies icons/zgadywanka.svg icons/zgadywanka-256.png
            desktop/screenshot.png LICENSE:LICENSE.txt NEWS:NEWS.txt)
set(_files ${_site}/index.html ${_site}/zgadywanka.wasm ${_site}/zgadywanka.js
           ${_site}/zgadywanka.css)
foreach(_copy IN LISTS _copies)
  string(REPLACE ":" ";" _copy ${_copy})
  list(GET _copy 0 _from)
  list(GET _copy -1 _to)
  get_filename_component(_to ${_to} NAME)
  add_custom_command(OUTPUT ${_site}/${_to}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${_from} ${_site}/${_to}
                     DEPENDS ${_from} VERBATIM)
  list(APPEND _files ${_site}/${_to})
endforeach()

# The notices of the libraries linked into the module, which the page's
# licence line links to.
add_custom_command(OUTPUT ${_site}/NOTICES.txt
                   COMMAND ${CMAKE_COMMAND} -E copy ${ZGADYWANKA_NOTICES} ${_site}/NOTICES.txt
                   DEPENDS ${ZGADYWANKA_NOTICES} VERBATIM)
list(APPEND _files ${_site}/NOTICES.txt)

# The manifest, with which a browser installs the page as an app.
configure_file(${_web}/zgadywanka.webmanifest.in ${_site}/zgadywanka.webmanifest @ONLY)
list(APPEND _files ${_site}/zgadywanka.webmanifest)

# The service worker keeps, for play with no network, all that the page
# loads: every file of the site but the texts beside it (LICENSE, NEWS,
# NOTICES); what is shown below the game, or only to install the page as
# an app (the screenshot, the large icon), once the page asks for it.
set(_offline ${_files})
list(FILTER _offline EXCLUDE REGEX "\\.txt$")
list(TRANSFORM _offline REPLACE "^.*/" "" OUTPUT_VARIABLE _offline_names)
string(REPLACE ";" "," _offline_names "${_offline_names}")
add_custom_command(OUTPUT ${_site}/service-worker.js
                   COMMAND ${CMAKE_COMMAND} -D TEMPLATE=${_web}/service-worker.js.in
                           -D OUTPUT=${_site}/service-worker.js -D SITE=${_site}
                           -D VERSION=${ZGADYWANKA_VERSION} -D FILES=${_offline_names}
                           -D LATER=screenshot.png,zgadywanka-256.png
                           -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/scripts/service-worker.cmake
                   DEPENDS ${_offline} ${_web}/service-worker.js.in cmake/scripts/service-worker.cmake VERBATIM)
list(APPEND _files ${_site}/service-worker.js)
add_custom_target(site ALL DEPENDS ${_files})

install(FILES ${_files} DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${ZGADYWANKA_VERSION}-web)
