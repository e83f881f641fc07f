// The BIOS folder and list of the main window: the folder browser and the list filled from a
// scan of the core.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include "shell.h"
#include "ui/texts.h"

namespace {

// The rows the list shows; its items' data point at their paths until the next fill.
std::vector<ListRow> shownRows;

}  // namespace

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

std::optional<std::string> askBiosDir(HWND owner, const std::string& start) {
  std::string chosen = start;
  if (chooseBiosDir(owner, chosen) == -1) return std::nullopt;
  return chosen;
}

void showBiosList(const std::vector<ListRow>& rows) {
  SendMessageA(hBiosList, LB_RESETCONTENT, 0, 0);
  shownRows = rows;
  for (const ListRow& row : shownRows) {
    const LRESULT at =
        SendMessageA(hBiosList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name.c_str()));
    if (at >= 0)
      SendMessageA(hBiosList, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(row.path.c_str()));
  }
}

void showNotice(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), texts::noticeTitle, MB_OK | MB_ICONWARNING);
}
