// The splash window, which closes itself after a while and lets the user switch it off, and
// the About window.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "resource.h"
#include "shell.h"
#include "ui/texts.h"

namespace {

HWND hSiteLink;
HFONT siteLinkFont;

void onSplashInit(HWND window) {
  const SplashView shown = openSplash(session);
  SendMessageA(GetDlgItem(window, IDC_SPLASH_DISABLE), BM_SETCHECK,
               shown.boxTicked ? BST_CHECKED : BST_UNCHECKED, 0);
  hSiteLink = CreateWindowExA(0, "static", texts::siteLinkText, WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                              12, 216, 125, 14, window, nullptr, hInst, nullptr);
  siteLinkFont =
      CreateFontA(14, 0, 0, 0, FW_LIGHT, FALSE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Terminal");
  SendMessageA(hSiteLink, WM_SETFONT, reinterpret_cast<WPARAM>(siteLinkFont), FALSE);
  SetTimer(window, IDT_SPLASH, shown.closeAfterMilliseconds, nullptr);
}

}  // namespace

INT_PTR CALLBACK splashDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(window, DWLP_USER, lParam);  // where the next start-up step goes
      onSplashInit(window);
      break;
    case WM_COMMAND:
      // Neither Escape nor Enter closes the splash: only the timer does.
      if (hSiteLink != nullptr && reinterpret_cast<HWND>(lParam) == hSiteLink)
        ShellExecuteA(nullptr, "open", texts::siteAddress, nullptr, nullptr, SW_HIDE);
      else if (LOWORD(wParam) == IDC_SPLASH_DISABLE)
        SendMessageA(GetDlgItem(window, IDC_SPLASH_DISABLE), BM_SETCHECK,
                     toggleSplashOnSplash(session).boxTicked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case WM_TIMER:
      // The settings are saved before the window goes; the start-up goes on with the answer.
      KillTimer(window, IDT_SPLASH);
      *reinterpret_cast<StartView*>(GetWindowLongPtrA(window, DWLP_USER)) = closeSplash(session);
      EndDialog(window, 0);
      break;
    case WM_CTLCOLORSTATIC:
      if (hSiteLink != nullptr && reinterpret_cast<HWND>(lParam) == hSiteLink) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
      }
      break;
    case WM_DESTROY:
      hSiteLink = nullptr;
      DeleteObject(siteLinkFont);
      siteLinkFont = nullptr;
      break;
  }
  return 0;
}

INT_PTR CALLBACK aboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDC_ABOUT_OK || LOWORD(wParam) == IDCANCEL))
    EndDialog(window, 0);
  return 0;
}
