# Usage: cmake -D IN=FILE -D OUT=FILE -P cmake/scripts/windows-text.cmake
# Writes OUT, the UTF-8 text IN as every .txt of the Windows downloads is
# written: with Windows line ends and a byte-order mark, so that Notepad
# shows the Polish letters of UTF-8 on any version, not as ANSI. IN and OUT
# may be one file.
file(READ ${IN} _text)
string(REPLACE "\n" "\r\n" _text "${_text}")
string(ASCII 239 187 191 _mark) # UTF-8's byte-order mark
file(WRITE ${OUT} "${_mark}${_text}")
