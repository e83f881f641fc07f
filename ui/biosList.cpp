// The folder scan behind the BIOS list.
#include "ui/biosList.h"

#include "platform/platform.h"

std::vector<std::string> biosPaths;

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
