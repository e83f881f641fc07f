// Whether a name taken from an image may be used as an output file name: a plain name in the
// current folder that creates the same file on every system.
#pragma once

#include <string>

// False for empty names, "." and "..", names holding a folder separator, a drive or stream
// colon, a control character or a character Windows refuses (<>"|?*), names ending in a blank
// or a dot (Windows drops those), and Windows device names (CON, NUL, COM1, LPT1, ...), with or
// without an extension, in any letter case.
bool isPlainFileName(const char* name);

// The name as it may be printed: each control byte (below 0x20, and 0x7F) as \xNN with two
// upper-case hex digits; every other byte as it is.
std::string printableName(const char* name);
