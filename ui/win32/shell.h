// corvane.exe, the Win32 front end: dialog procedures and the glue between the dialogs and the
// portable core (ui/commands.h). Every rule and text comes from the core; these only show it.
#pragma once

#include <windows.h>

#include <string>

#include "ui/biosList.h"

extern HINSTANCE hInst;
extern HWND hBiosList;  // the main window's list, created with the window

INT_PTR CALLBACK mainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK splashDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK aboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The folder browser: 0 and the folder (with its trailing backslash) in `path`, or -1 when the
// user cancels or picks something that is not a folder, leaving `path` as it was.
int chooseBiosDir(HWND owner, std::string& path);
// Fills the list from a scan of biosDir; "Error 4" in a box owned by `owner` when told.
void scanBiosDir(HWND owner);
void showBiosList(HWND owner, const BiosScan& scan);

// Identifies the image at `path` into the eight fields: 0, or -1 after an "Error N" box.
int showBiosInfo(HWND window, const std::string& path);
void clearBiosInfo(HWND window);

// A "Notice!" box with the warning icon and one OK button.
void showNotice(HWND owner, const std::string& text);
