# Usage: cmake -D GROFF=PATH -D PAGE=FILE -D OUT=FILE -D WINDOWS=ON|OFF
#              -P cmake/scripts/write-guide.cmake
# Writes OUT, the players' guide: the manual page PAGE as plain text, as man
# shows it, for the downloads whose systems read no manual page. For
# Windows, with its line ends and a byte-order mark, so that Notepad shows
# the Polish letters of UTF-8 on any version.
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -rcR=1 -rLL=72n -dAD=l -P-cbou ${PAGE}
                OUTPUT_VARIABLE _text COMMAND_ERROR_IS_FATAL ANY)
if(WINDOWS)
  string(REPLACE "\n" "\r\n" _text "${_text}")
  string(ASCII 239 187 191 _mark) # UTF-8's byte-order mark
  string(PREPEND _text "${_mark}")
endif()
file(WRITE ${OUT} "${_text}")
