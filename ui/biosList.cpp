// The folder scan behind the BIOS list.
#include "ui/biosList.h"

#include <algorithm>
#include <cctype>

#include "platform/folders.h"

BiosScan scanBiosFolder(const std::string& folder) {
  BiosScan scan;
  // Paths are the folder and the name put together as they are, as the folder is kept.
  for (const std::string& name : platform::findFiles(folder + "*.bin")) {
    if (scan.names.size() == MAX_BIOS_FILES) {
      scan.tooMany = true;
      break;
    }
    scan.names.push_back(name);
    scan.paths.push_back(folder + name);
  }
  return scan;
}

std::string withTrailingSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == platform::pathSeparator) return folder;
  return folder + platform::pathSeparator;
}

namespace {

// The weight of one character in the first comparison: marks, then digits, then letters.
int weight(unsigned char c) {
  if (std::isdigit(c)) return 0x100 + c;
  if (std::isalpha(c)) return 0x200 + std::tolower(c);
  return c < 0x80 ? c : 0x300 + c;  // bytes of the ANSI code page after the letters
}

std::vector<int> sortKey(const std::string& name) {
  std::vector<int> key;
  for (const char c : name)
    if (c != '-' && c != '\'') key.push_back(weight(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

bool listsBefore(const std::string& a, const std::string& b) {
  const std::vector<int> keyA = sortKey(a), keyB = sortKey(b);
  if (keyA != keyB)
    return std::lexicographical_compare(keyA.begin(), keyA.end(), keyB.begin(), keyB.end());
  return a < b;  // equal but for case or hyphens: any fixed order
}
