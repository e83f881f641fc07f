// Whether a name taken from an image may be used as an output file name: a plain name in the
// current folder that creates the same file on every system.
#pragma once

// False for empty names, "." and "..", names holding a folder separator, a drive or stream
// colon, a control character or a character Windows refuses (<>"|?*), names ending in a blank
// or a dot (Windows drops those), and Windows device names (CON, NUL, COM1, LPT1, ...), with or
// without an extension, in any letter case.
bool isPlainFileName(const char* name);
