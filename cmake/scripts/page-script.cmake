# The page's script as the site serves it: the game's system layer
# (web/wasi.js) and the page's own script (web/zgadywanka.js), one after the
# other in one file, so that a visit fetches one script; each without its
# comments and the spaces that indent its lines, which a phone need not
# download, and which the sources keep for their readers. (So no string of
# them spans lines or holds " // " or "/*".) The style sheet is served so
# too, its lines joined where a rule or declaration ends.
#
# cmake -D IN=web/wasi.js,web/zgadywanka.js -D OUT=site/zgadywanka.js -P cmake/scripts/page-script.cmake
# cmake -D IN=web/zgadywanka.css -D OUT=site/zgadywanka.css -P cmake/scripts/page-script.cmake
string(REPLACE "," ";" IN "${IN}")
set(_out "")
foreach(_in IN LISTS IN)
  file(READ ${_in} _script)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" _script "${_script}")
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" _script "\n${_script}")
  string(REGEX REPLACE "\n\n+" "\n" _script "${_script}")
  string(REGEX REPLACE "\n[ \t]+" "\n" _script "${_script}")
  string(REGEX REPLACE "[ \t]+// [^\n]*" "" _script "${_script}")
  string(REGEX REPLACE "[ \t]+\n" "\n" _script "${_script}")
  string(REGEX REPLACE "^\n" "" _script "${_script}")
  if(OUT MATCHES "[.]css$")
    string(REGEX REPLACE "([,;{}])\n" "\\1" _script "${_script}")
  endif()
  string(APPEND _out "${_script}")
endforeach()
file(WRITE ${OUT} "${_out}")
