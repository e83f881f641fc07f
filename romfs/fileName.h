// Whether a name taken from an image or a list may be used as an output file name: a plain name
// in the current folder that creates the same file on every system. The one rule for every name
// that becomes a file.
#pragma once

#include <string>
#include <string_view>

// False for empty names, "." and "..", names holding a folder separator, a drive or stream
// colon, a NUL or other control byte or a character Windows refuses (<>"|?*), names ending in a
// blank or a dot (Windows drops those), Windows device names (CON, NUL, COM1, LPT1, ...) with or
// without an extension in any letter case, and bytes that are not UTF-8 (overlong forms,
// surrogates, sequences cut short): such a name would be a different name on another system.
// Every byte of `name` counts, an embedded NUL included.
bool isPlainFileName(std::string_view name);

// Length of the UTF-8 sequence that starts `text`, or 0 when none does: the one reading of
// UTF-8 for every layer (overlong forms, surrogates, past U+10FFFF, cut short or empty: 0).
size_t utf8SequenceLength(std::string_view text);

// The name as it may be printed: each control byte (below 0x20, and 0x7F) as \xNN with two
// upper-case hex digits; every other byte as it is.
std::string printableName(std::string_view name);
