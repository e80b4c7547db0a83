# Usage: cmake -D GROFF=PATH -D PAGE=FILE -D OUT=FILE -D WINDOWS=ON|OFF
#              -P cmake/scripts/write-guide.cmake
# Writes OUT, the players' guide: the manual page PAGE as plain text, as man
# shows it, for the downloads whose systems read no manual page. For
# Windows, with its line ends and a byte-order mark, so that Notepad shows
# the Polish letters of UTF-8 on any version.
# Lines left-aligned, not stretched to the margin with double spaces: AD
# for groff 1.23's macros, which set it at the page's title, and a request
# for 1.22's, which set none (its first line stays first, as preconv reads
# the coding there).
file(READ ${PAGE} _page)
string(REGEX REPLACE "^([^\n]*\n)" "\\1.ad l\n" _page "${_page}")
file(WRITE ${OUT}.roff "${_page}")
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -rcR=1 -rLL=72n -dAD=l -P-cbou ${OUT}.roff
                OUTPUT_VARIABLE _text COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUT}.roff)
if(WINDOWS)
  string(REPLACE "\n" "\r\n" _text "${_text}")
  string(ASCII 239 187 191 _mark) # UTF-8's byte-order mark
  string(PREPEND _text "${_mark}")
endif()
file(WRITE ${OUT} "${_text}")
