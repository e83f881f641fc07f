// corvane's settings file.
#include "ui/settings.h"

#include "platform/platform.h"

int splashDisabled = 0;
std::string biosDir;

namespace {

constexpr const char* section = "corvane";
constexpr const char* screenKey = "screen";  // names the splash; "true" means it is disabled
constexpr const char* biosDirKey = "biosdir";

}  // namespace

std::string settingsPath() { return platform::dataFilePath("set.ini"); }

void loadSettings(const std::string& path) {
  splashDisabled = 0;
  biosDir.clear();
  if (path.empty()) return;
  // Only a lower-case t disables the splash: "TRUE" leaves it on.
  splashDisabled = platform::readProfileString(path, section, screenKey).starts_with('t') ? 1 : 0;
  biosDir = platform::readProfileString(path, section, biosDirKey);
}

void saveSettings(const std::string& path) {
  if (path.empty()) return;
  platform::writeProfileString(path, section, screenKey, splashDisabled ? "true" : "false");
  platform::writeProfileString(path, section, biosDirKey, biosDir);
}

void loadSettings() { loadSettings(settingsPath()); }

void saveSettings() { saveSettings(settingsPath()); }
