// corvane's two settings, kept in "set.ini" (section "corvane") beside the program.
#pragma once

#include <string>

// Program-wide, loaded once at start-up.
extern int splashDisabled;  // 1 when the splash window is not to be shown
extern std::string biosDir;  // the BIOS folder, ending in a separator, or empty

// Full path of "set.ini"; empty when the program's path has no folder.
std::string settingsPath();

// Read and write both keys at `path` (the shells call them with settingsPath()); an empty
// path leaves the settings at their defaults and writes nothing.
void loadSettings(const std::string& path);
void saveSettings(const std::string& path);
void loadSettings();
void saveSettings();
