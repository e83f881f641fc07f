// The BIOS folder and list of the main window: the folder browser and the list filled from a
// scan of the core.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include "shell.h"
#include "ui/commands.h"
#include "ui/texts.h"

int chooseBiosDir(HWND owner, std::string& path) {
  BROWSEINFOA browse = {};
  browse.hwndOwner = owner;
  browse.pidlRoot = nullptr;  // the desktop
  browse.lpszTitle = texts::chooseFolderText;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  LPITEMIDLIST item = SHBrowseForFolderA(&browse);
  if (item == nullptr) return -1;
  char chosen[MAX_PATH] = "";
  const BOOL isFolder = SHGetPathFromIDListA(item, chosen);
  CoTaskMemFree(item);
  if (!isFolder || chosen[0] == '\0') return -1;
  path = withTrailingSeparator(chosen);
  return 0;
}

void showBiosList(HWND owner, const BiosScan& scan) {
  SendMessageA(hBiosList, LB_RESETCONTENT, 0, 0);
  // Item data point at biosPaths, which stays as it is until the next scan empties the list.
  for (size_t k = 0; k < scan.names.size() && k < biosPaths.size(); ++k) {
    const LRESULT at =
        SendMessageA(hBiosList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(scan.names[k].c_str()));
    if (at >= 0)
      SendMessageA(hBiosList, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(biosPaths[k].c_str()));
  }
  if (scan.tooMany) showNotice(owner, texts::error4);
}

void scanBiosDir(HWND owner) { showBiosList(owner, refreshList()); }

void showNotice(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), texts::noticeTitle, MB_OK | MB_ICONWARNING);
}
