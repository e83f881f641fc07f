// The commands of the main window, over the program-wide settings and list.
#include "ui/commands.h"

#include "analysis/decompose.h"
#include "analysis/duplicates.h"
#include "platform/platform.h"
#include "ui/biosLog.h"
#include "ui/settings.h"
#include "ui/texts.h"

const PanelField panelFields[panelFieldCount] = {
    {texts::buildLabel, &BiosInfo::Build},       {texts::regionLabel, &BiosInfo::Region},
    {texts::machineLabel, &BiosInfo::Machine},   {texts::yearLabel, &BiosInfo::Year},
    {texts::monthLabel, &BiosInfo::Month},       {texts::dayLabel, &BiosInfo::Day},
    {texts::filesizeLabel, &BiosInfo::Filesize}, {texts::integrityLabel, &BiosInfo::Integrity},
};

void startUp() { loadSettings(); }

Selection selectImage(const std::string& path) {
  const Identification found = identifyImage(path);
  Selection selection;
  switch (found.outcome) {
    case IdentifyOutcome::Identified:
      selection.identified = true;
      selection.info = biosInfoOf(found.record, Wording::Panel);
      break;
    case IdentifyOutcome::CannotOpen:
      selection.error = texts::error3;
      break;
    case IdentifyOutcome::TooLarge:
      selection.error = texts::error1;
      break;
    case IdentifyOutcome::NotBios:
      selection.error = texts::error2;
      break;
  }
  return selection;
}

BiosScan refreshList() {
  // No folder chosen yet: an empty list, rather than a search of the current folder.
  BiosScan scan = biosDir.empty() ? BiosScan{} : scanBiosFolder(biosDir);
  biosPaths = scan.paths;
  return scan;
}

BiosScan changeBiosDir(const std::string& chosenFolder) {
  biosDir = chosenFolder;
  saveSettings();
  return refreshList();
}

bool toggleSplashDisabled() {
  splashDisabled = splashDisabled ? 0 : 1;
  saveSettings();
  return splashDisabled != 0;
}

namespace {

// A listed file by the name the file system reports, or else as its path ends.
std::string nameOf(const std::string& path) {
  std::string name = platform::fileNameOf(path);
  if (name.empty()) name = path.substr(path.find_last_of("/\\") + 1);
  return name;
}

}  // namespace

std::vector<std::string> findDuplicates(const std::vector<std::string>& biosPaths) {
  std::vector<std::string> messages;
  for (const DuplicatePair& pair : findDuplicatePairs(biosPaths))
    messages.push_back(texts::fill(texts::duplicateFirstFormat, nameOf(biosPaths[pair.i])) +
                       texts::fill(texts::duplicateSecondFormat, nameOf(biosPaths[pair.j])));
  return messages;
}

std::vector<std::string> findDuplicatesInList() { return findDuplicates(biosPaths); }

void saveLog() { saveBiosLog(biosPaths, biosLogPath()); }

std::string decomposeNotice(const DecomposeResult& result) {
  switch (result.outcome) {
    case DecomposeOutcome::Done:
      return {};
    case DecomposeOutcome::ExtractorNotFound:
      return texts::fill(texts::error5Format, platform::extractorName);
    case DecomposeOutcome::CannotUseFolder:
      return texts::fill(texts::error6Format, result.folder);
    case DecomposeOutcome::ImageMissing:
      return texts::error3;
  }
  return {};
}

std::string decomposeSelected(const std::string& path) {
  return decomposeNotice(decomposeBios(path));
}
