// corvane's two settings, kept in "set.ini" (section "corvane") beside the program.
#pragma once

#include <string>

struct Settings {
  int splashDisabled = 0;  // 1 when the splash window is not to be shown
  std::string biosDir;     // the BIOS folder, ending in a separator, or empty
};

// Full path of "set.ini"; empty when the program's path has no folder.
std::string settingsPath();

// Read and write both keys at `path`; an empty path reads the defaults and writes nothing.
Settings loadSettings(const std::string& path);
void saveSettings(const std::string& path, const Settings& settings);
