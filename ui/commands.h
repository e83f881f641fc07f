// What each command of the main window does, for both front ends: a shell calls these with
// plain values and shows what they return. They act on the program-wide state of settings.h
// and biosList.h.
#pragma once

#include <string>
#include <vector>

#include "analysis/decompose.h"
#include "ui/biosInfo.h"
#include "ui/biosList.h"

// The fields of the info panel in the order they are filled and cleared, grouped as on screen.
struct PanelField {
  const char* label;  // "Build #:" ...
  std::string BiosInfo::*text;
};
inline constexpr int panelFieldCount = 8;
extern const PanelField
    panelFields[panelFieldCount];  // Build, Region, Machine, Year, Month, Day, Filesize, Integrity

// Start-up: loads the settings.
void startUp();

// A selection in the list: identifies the image in the panel wording. On success `error` is
// empty and Decompose is to be enabled; else `error` is the "Notice!" text to show.
struct Selection {
  bool identified = false;
  BiosInfo info;
  std::string error;
};
Selection selectImage(const std::string& path);

// Scans biosDir into biosPaths; the shell fills its list from the result, shows "Error 4"
// when told, clears the fields and greys Decompose.
BiosScan refreshList();

// A folder chosen in the folder browser becomes biosDir and is saved; then refresh.
BiosScan changeBiosDir(const std::string& chosenFolder);

// Toggles splashDisabled, saves, and returns the new state (true: checked).
bool toggleSplashDisabled();

// The message of each duplicate pair of `biosPaths`, in the finder's order, names as the file
// system reports them.
std::vector<std::string> findDuplicates(const std::vector<std::string>& biosPaths);

// Messages of Find Duplicates over biosPaths, one box each, in order.
std::vector<std::string> findDuplicatesInList();

// Writes the log of biosPaths.
void saveLog();

// The "Notice!" text for what Decompose did; empty when all went well.
std::string decomposeNotice(const DecomposeResult& result);

// Decompose of the image at `path`; the text to show, or empty when all went well.
std::string decomposeSelected(const std::string& path);
