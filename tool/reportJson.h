// The collection report as one JSON document. Paths keep their exact bytes: a byte that is not
// part of UTF-8 is written as the escape of a lone low surrogate, "\udc80" to "\udcff", which is
// how Python's os.fsdecode holds such bytes (os.fsencode gives them back).
#pragma once

#include <cstddef>
#include <string>

#include "collection/report.h"

// The whole document, ended by a line break.
std::string reportJson(const Report& report);

// The length of the well-formed UTF-8 sequence at `at` of `bytes`, or 0 when none starts there
// (overlong forms, surrogates and code points past U+10FFFF are not well formed).
size_t utf8Length(const std::string& bytes, size_t at);

// A text as a JSON string, quotes included, escaped as above.
std::string jsonString(const std::string& bytes);
