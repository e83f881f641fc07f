// What makes a folder the same folder however it is reached (through links, or named twice):
// the device and file number the system keeps for it. Canonical paths do not serve: Wine, for
// one, reports a folder reached through a link under the link's path.
#pragma once

#include <optional>
#include <string>

// An identity of the folder at `path`, or none when it cannot be had.
std::optional<std::string> folderIdentity(const std::string& path);
