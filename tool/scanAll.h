// Scanning many files at once: one worker per core, each with one read piece, taking the next
// file as it finishes one; a line of progress on standard error when that is a terminal.
#pragma once

#include <vector>

#include "tool/imageScan.h"
#include "tool/walk.h"

std::vector<FileScan> scanAll(const std::vector<Candidate>& files);
