// corvane.exe, the Win32 front end: dialog procedures and the glue between the dialogs and the
// portable core (ui/commands.h). Every rule and text comes from the core; these only show it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/commands.h"

extern HINSTANCE hInst;
extern HWND hBiosList;   // the main window's list, created with the window
extern Session session;  // the program-wide state of this run

// Shows what a command returned: the list when it changed, the eight fields, the menu's
// states, then the boxes in order.
void showView(HWND window, const WindowView& view);

INT_PTR CALLBACK mainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK splashDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK aboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The folder browser: 0 and the folder (with its trailing backslash) in `path`, or -1 when the
// user cancels or picks something that is not a folder, leaving `path` as it was.
int chooseBiosDir(HWND owner, std::string& path);
// The folder browser's answer as the commands take it: none when cancelled.
std::optional<std::string> askBiosDir(HWND owner, const std::string& start);
void showBiosList(const std::vector<ListRow>& rows);

// The eight fields as given.
void showBiosInfo(HWND window, const BiosInfo& fields);

// A "Notice!" box with the warning icon and one OK button.
void showNotice(HWND owner, const std::string& text);
