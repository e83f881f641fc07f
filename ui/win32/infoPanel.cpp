// The info panel: the eight read-only fields of the main window.
#include <windows.h>

#include "resource.h"
#include "shell.h"
#include "ui/commands.h"

namespace {

// Control ids in the order of panelFields: Build, Region, Machine, Year, Month, Day, Filesize,
// Integrity.
constexpr int fieldIds[panelFieldCount] = {IDC_BUILD, IDC_REGION, IDC_MACHINE,  IDC_YEAR,
                                           IDC_MONTH, IDC_DAY,    IDC_FILESIZE, IDC_INTEGRITY};

}  // namespace

void clearBiosInfo(HWND window) {
  for (int id : fieldIds) SetWindowTextA(GetDlgItem(window, id), "");
}

int showBiosInfo(HWND window, const std::string& path) {
  clearBiosInfo(window);
  const Selection selection = selectImage(path);
  if (!selection.identified) {
    showNotice(window, selection.error);
    return -1;
  }
  for (int k = 0; k < panelFieldCount; ++k)
    SetWindowTextA(GetDlgItem(window, fieldIds[k]), (selection.info.*panelFields[k].text).c_str());
  return 0;
}
