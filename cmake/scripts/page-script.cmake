# The page's script as the site serves it: web/zgadywanka.js without its
# whole-line comments, which a phone need not download; the source keeps them
# for its readers. A comment after code on its line stays.
#
# cmake -D IN=web/zgadywanka.js -D OUT=site/zgadywanka.js -P cmake/scripts/page-script.cmake
file(READ ${IN} _script)
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" _script "\n${_script}")
string(REGEX REPLACE "^\n" "" _script "${_script}")
file(WRITE ${OUT} "${_script}")
