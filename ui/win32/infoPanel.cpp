// The info panel: the eight read-only fields of the main window.
#include <windows.h>

#include "resource.h"
#include "shell.h"

namespace {

// Control ids in the order of panelFields: Build, Region, Machine, Year, Month, Day, Filesize,
// Integrity.
constexpr int fieldIds[panelFieldCount] = {IDC_BUILD, IDC_REGION, IDC_MACHINE,  IDC_YEAR,
                                           IDC_MONTH, IDC_DAY,    IDC_FILESIZE, IDC_INTEGRITY};

}  // namespace

void showBiosInfo(HWND window, const BiosInfo& fields) {
  for (int k = 0; k < panelFieldCount; ++k)
    SetWindowTextA(GetDlgItem(window, fieldIds[k]), (fields.*panelFields[k].text).c_str());
}
