# Usage: cmake -D GROFF=PATH -D PAGE=FILE -D OUT=FILE -D WINDOWS=ON|OFF
#              -P cmake/scripts/write-guide.cmake
# Writes OUT, the players' guide: the manual page PAGE as plain text, as man
# shows it, for the downloads whose systems read no manual page. WINDOWS
# sets the page's register windows, which chooses its words for that system.
# Lines left-aligned, not stretched to the margin with double spaces: AD
# for groff 1.23's macros, which set it at the page's title, and a request
# for 1.22's, which set none (its first line stays first, as preconv reads
# the coding there).
file(READ ${PAGE} _page)
string(REGEX REPLACE "^([^\n]*\n)" "\\1.ad l\n" _page "${_page}")
file(WRITE ${OUT}.roff "${_page}")
if(WINDOWS)
  set(_windows 1)
else()
  set(_windows 0)
endif()
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -rcR=1 -rLL=72n -rwindows=${_windows} -dAD=l
                        -P-cbou ${OUT}.roff
                OUTPUT_VARIABLE _text COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUT}.roff)
file(WRITE ${OUT} "${_text}")
