// corvane's settings file.
#include "ui/settings.h"

#include "platform/process.h"
#include "platform/profile.h"

namespace {

constexpr const char* section = "corvane";
constexpr const char* screenKey = "screen";  // names the splash; "true" means it is disabled
constexpr const char* biosDirKey = "biosdir";

}  // namespace

std::string settingsPath() { return platform::dataFilePath("set.ini"); }

Settings loadSettings(const std::string& path) {
  Settings settings;
  if (path.empty()) return settings;
  // Only a lower-case t disables the splash: "TRUE" leaves it on.
  settings.splashDisabled =
      platform::readProfileString(path, section, screenKey).starts_with('t') ? 1 : 0;
  settings.biosDir = platform::readProfileString(path, section, biosDirKey);
  return settings;
}

void saveSettings(const std::string& path, const Settings& settings) {
  if (path.empty()) return;
  platform::writeProfileString(path, section, screenKey,
                               settings.splashDisabled ? "true" : "false");
  platform::writeProfileString(path, section, biosDirKey, settings.biosDir);
}
