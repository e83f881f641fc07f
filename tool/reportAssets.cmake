# Writes the report page's style sheet and script into a header (their bytes and the SHA-256 the
# page's Content-Security-Policy names them by), so that the page allows exactly these two:
#   cmake -DCSS=... -DJS=... -DOUT=... -P reportAssets.cmake
set(text "// Generated from tool/reportPage.css and tool/reportPage.js: do not edit.\n#pragma once\n")
foreach(asset CSS JS)
  file(READ ${${asset}} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  file(SHA256 ${${asset}} digest)
  string(LENGTH "${hex}" length)
  math(EXPR length "${length} / 2")
  string(APPEND text "inline constexpr unsigned char report${asset}[] = {${body}};\n"
         "inline constexpr unsigned long report${asset}Size = ${length};\n"
         "inline constexpr char report${asset}Sha256[] = \"${digest}\";\n")
endforeach()
file(WRITE ${OUT} "${text}")
