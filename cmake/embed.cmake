# Writes the bytes of IN as a C array body (comma-separated hex) to OUT, so that a data file
# is built into the programs: cmake -DIN=... -DOUT=... -P embed.cmake
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUT} "${body}\n")
