// Scanning many files at once: one worker per core, each scanning one file at a time (one read
// piece each), taking the next file as it finishes one; a line of progress on standard error when
// that is a terminal.
#pragma once

#include <vector>

#include "analysis/imageScan.h"
#include "tool/walk.h"

std::vector<ImageScan> scanAll(const std::vector<Candidate>& files);
