// The collection report as one self-contained HTML page: its style, script and charts inline,
// nothing fetched (its Content-Security-Policy forbids every request), readable without script,
// in light and dark mode, on a narrow screen and on paper.
#pragma once

#include <string>

#include "collection/report.h"

std::string reportHtml(const Report& report);

// Bytes as HTML text or a quoted attribute's value: markup characters as references, control
// bytes and bytes that are not UTF-8 as "\xNN", so a hostile name shows as what it is.
std::string htmlText(const std::string& bytes);

// The standard base64 form of the bytes that `hex` (lower-case, even length) spells.
std::string base64OfHex(const std::string& hex);
