// The BIOS log "bioslist.txt": one profile section per listed image that has a version record.
#pragma once

#include <string>
#include <vector>

// Path of the log beside the program (see platform::dataFolder); empty when there is none.
std::string biosLogPath();

// Deletes the log at `logPath`, then writes one section per identified image of `biosPaths`,
// in that order. Nothing is reported; images that cannot be read or identified leave no trace.
void saveBiosLog(const std::vector<std::string>& biosPaths, const std::string& logPath);
