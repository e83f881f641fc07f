// The words of corvane-tool for a file that holds a known dump without being it.
#pragma once

#include "collection/nearKnown.h"
#include "tool/writers.h"

// scan's "near" value: {"kind":"offset","offset":N,"more":M,"name":...}, {"kind":"cut",
// "bytes":N,"name":...}, or null.
Json nearJson(const NearKnown* near);
