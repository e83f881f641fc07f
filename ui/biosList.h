// The BIOS folder and its list: which ".bin" images a folder holds, at most MAX_BIOS_FILES.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t MAX_BIOS_FILES = 50;

struct BiosScan {
  std::vector<std::string> names;  // file names, discovery order
  std::vector<std::string> paths;  // folder + name, same order
  bool tooMany = false;            // a 51st image was found: show "Error 4"
};

// Scans `folder` (which ends in a separator, or is used as it is) for "*.bin" images.
BiosScan scanBiosFolder(const std::string& folder);

// The order in which the list shows names, as the Windows sorted list box orders them: letters
// without regard to case, hyphens and apostrophes passed over at first, other marks before
// digits and digits before letters. The Windows list sorts by itself; other shells use this.
bool listsBefore(const std::string& a, const std::string& b);

// A chosen folder as biosDir keeps it: with one trailing separator.
std::string withTrailingSeparator(const std::string& folder);
