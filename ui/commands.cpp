// The commands of the main window, over the program-wide settings and list.
#include "ui/commands.h"

#include "analysis/biosLog.h"
#include "analysis/decompose.h"
#include "analysis/duplicates.h"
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
  const Identification found = identifyImage(path, Wording::Panel);
  Selection selection;
  switch (found.outcome) {
    case IdentifyOutcome::Identified:
      selection.identified = true;
      selection.info = found.info;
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

std::vector<std::string> findDuplicatesInList() { return findDuplicates(biosPaths); }

void saveLog() { saveBiosLog(biosPaths, biosLogPath()); }

std::string decomposeSelected(const std::string& path) { return decomposeBios(path).message; }
