// The commands of corvane's windows over one Session.
#include "ui/commands.h"

#include <algorithm>
#include <numeric>

#include "analysis/duplicates.h"
#include "platform/platform.h"
#include "ui/biosLog.h"
#include "ui/texts.h"

const PanelField panelFields[panelFieldCount] = {
    {texts::buildLabel, &BiosInfo::Build},       {texts::regionLabel, &BiosInfo::Region},
    {texts::machineLabel, &BiosInfo::Machine},   {texts::yearLabel, &BiosInfo::Year},
    {texts::monthLabel, &BiosInfo::Month},       {texts::dayLabel, &BiosInfo::Day},
    {texts::filesizeLabel, &BiosInfo::Filesize}, {texts::integrityLabel, &BiosInfo::Integrity},
};

namespace {

// The window as the session stands, with the menu's rules: Decompose is offered only while an
// identified image is selected, and Splash Disable is ticked while the splash is off.
WindowView viewOf(const Session& session) {
  WindowView view;
  view.fields = session.fields;
  view.decomposeEnabled = session.selectionIdentified;
  view.splashChecked = session.settings.splashDisabled != 0;
  return view;
}

// The list is filled again from a scan of biosDir; the fields are cleared and Decompose greyed.
WindowView scanBiosDir(Session& session) {
  // No folder chosen yet: an empty list, rather than a search of the current folder.
  const BiosScan scan =
      session.settings.biosDir.empty() ? BiosScan{} : scanBiosFolder(session.settings.biosDir);
  session.biosNames = scan.names;
  session.biosPaths = scan.paths;
  session.selectedPath.clear();
  session.fields = {};
  session.selectionIdentified = false;

  WindowView view = viewOf(session);
  view.listChanged = true;
  // The list shows the names in the Windows list's order; each item carries its full path, so
  // list position and discovery order may differ.
  std::vector<size_t> order(std::min(scan.names.size(), scan.paths.size()));
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return listsBefore(scan.names[a], scan.names[b]); });
  for (size_t k : order) view.rows.push_back({scan.names[k], scan.paths[k]});
  if (scan.tooMany) view.notices.push_back({texts::error4});
  return view;
}

void save(const Session& session) { saveSettings(session.settingsPath, session.settings); }

// A folder is kept only when its path reads back whole from the settings file: a longer one
// would come back cut, as another folder or none.
std::optional<Notice> refusedFolder(const std::string& folder) {
  if (folder.size() <= platform::maxProfileValue) return std::nullopt;
  return Notice{texts::fill(texts::error8Format, std::to_string(platform::maxProfileValue))};
}

// A listed file by the name the file system reports, or else as its path ends.
std::string nameOf(const std::string& path) {
  std::string name = platform::fileNameOf(path);
  if (name.empty()) name = path.substr(path.find_last_of("/\\") + 1);
  return name;
}

}  // namespace

Session programSession() {
  Session session;
  session.settingsPath = settingsPath();
  session.logPath = biosLogPath();
  return session;
}

StartView startUp(Session& session) {
  session.settings = loadSettings(session.settingsPath);
  if (!session.settings.splashDisabled) return {StartStep::Splash, {}};
  return {session.settings.biosDir.empty() ? StartStep::ChooseFolder : StartStep::MainWindow, {}};
}

bool toggleSplashOnSplash(Session& session) {
  session.settings.splashDisabled = session.settings.splashDisabled ? 0 : 1;
  return session.settings.splashDisabled != 0;
}

StartView closeSplash(Session& session) {
  save(session);
  return {session.settings.biosDir.empty() ? StartStep::ChooseFolder : StartStep::MainWindow, {}};
}

StartView chooseFirstFolder(Session& session, const std::optional<std::string>& chosen) {
  if (!chosen) return {StartStep::Quit, {}};
  if (const std::optional<Notice> refused = refusedFolder(*chosen))
    return {StartStep::ChooseFolder, {*refused}};
  session.settings.biosDir = *chosen;
  save(session);
  return {StartStep::MainWindow, {}};
}

WindowView openMainWindow(Session& session) { return scanBiosDir(session); }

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

WindowView selectBios(Session& session, const std::string& path) {
  const Selection selection = selectImage(path);
  session.selectedPath = path;
  session.fields = selection.info;
  session.selectionIdentified = selection.identified;
  WindowView view = viewOf(session);
  if (!selection.identified) view.notices.push_back({selection.error});
  return view;
}

WindowView setBiosDir(Session& session, const std::optional<std::string>& chosen) {
  if (!chosen) return viewOf(session);
  if (const std::optional<Notice> refused = refusedFolder(*chosen)) {
    WindowView view = viewOf(session);
    view.notices.push_back(*refused);
    return view;
  }
  session.settings.biosDir = *chosen;
  save(session);
  return scanBiosDir(session);
}

WindowView refresh(Session& session) { return scanBiosDir(session); }

WindowView toggleSplashDisabled(Session& session) {
  session.settings.splashDisabled = session.settings.splashDisabled ? 0 : 1;
  save(session);
  return viewOf(session);
}

std::vector<std::string> findDuplicates(const std::vector<std::string>& biosPaths) {
  std::vector<std::string> messages;
  for (const DuplicatePair& pair : findDuplicatePairs(biosPaths, MAX_IMAGE_SIZE))
    messages.push_back(texts::fill(texts::duplicateFirstFormat, nameOf(biosPaths[pair.i])) +
                       texts::fill(texts::duplicateSecondFormat, nameOf(biosPaths[pair.j])));
  return messages;
}

WindowView findDuplicatesInList(Session& session) {
  WindowView view = viewOf(session);
  for (std::string& text : findDuplicates(session.biosPaths))
    view.notices.push_back({std::move(text), false});
  return view;
}

WindowView saveLog(Session& session) {
  saveBiosLog(session.biosPaths, session.logPath);
  return viewOf(session);
}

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
    case DecomposeOutcome::Incomplete:
      return result.folderRemoved
                 ? texts::fill(texts::error7EmptyFormat, result.folder)
                 : texts::fill(texts::error7Format, {result.folder, result.folderPath});
  }
  return {};
}

WindowView decomposeSelected(Session& session) {
  WindowView view = viewOf(session);
  if (session.selectedPath.empty()) return view;
  const std::string notice = decomposeNotice(decomposeBios(session.selectedPath));
  if (!notice.empty()) view.notices.push_back({notice});
  return view;
}
