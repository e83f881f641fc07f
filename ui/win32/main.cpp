// corvane.exe: the start-up steps and the main dialog with its menu and command table, each
// routed to the commands of ui/commands.h and their answer shown as it is.
#include <windows.h>

#include "resource.h"
#include "shell.h"
#include "testHook.h"

// Start-up is a loop in which each step's answer names the next, until the main dialog closes or a
// step says Quit. In the main dialog, menu and list commands are looked up in a table of handlers.
// Most handlers pass the shared session to a core command and hand the returned view to showView,
// which updates the controls. The instance and session must be set before the first dialog opens,
// since the dialog procedures read both.
HINSTANCE hInst;
HWND hBiosList;
Session session;

namespace {

HFONT listFont;
// 0 until WinMain registers it, and still 0 if registering fails; the dialog then answers no
// query.
UINT menuStateMessage;

void setDecomposeEnabled(HWND window, bool enabled) {
  EnableMenuItem(GetMenu(window), IDM_DECOMPOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void setSplashChecked(HWND window, bool checked) {
  CheckMenuItem(GetMenu(window), IDM_SPLASH_DISABLE,
                MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Read from the menu itself, not the session, so it tells what is really displayed. Decompose
// enabled and the splash item checked give 1 | 2 = 3.
LRESULT menuState(HWND window) {
  const HMENU menu = GetMenu(window);
  LRESULT state = 0;
  if (!(GetMenuState(menu, IDM_DECOMPOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)))
    state |= CORVANE_MENU_DECOMPOSE_ENABLED;
  if (GetMenuState(menu, IDM_SPLASH_DISABLE, MF_BYCOMMAND) & MF_CHECKED)
    state |= CORVANE_MENU_SPLASH_CHECKED;
  return state;
}

// The full path the selected list item carries, or empty when nothing is selected.
std::string selectedPath() {
  const LRESULT index = SendMessageA(hBiosList, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return {};
  const LRESULT data = SendMessageA(hBiosList, LB_GETITEMDATA, index, 0);
  // 0 means the item never got its path. Otherwise the data points into the rows behind the list,
  // so the path is returned as a copy that outlives a refill.
  if (data == LB_ERR || data == 0) return {};
  return reinterpret_cast<const char*>(data);
}

void onBiosList(HWND window, WPARAM wParam) {
  // The list reports other events, such as focus changes, under the same id; only a new selection
  // counts.
  if (HIWORD(wParam) != LBN_SELCHANGE) return;
  const std::string path = selectedPath();
  if (path.empty()) return;
  showView(window, selectBios(session, path));
}

void onSetBiosDir(HWND window, WPARAM) {
  // A cancelled browser gives no value, which is still passed on: the core decides what cancelling
  // means.
  const std::optional<std::string> chosen = askBiosDir(window, session.settings.biosDir);
  showView(window, setBiosDir(session, chosen));
}

void onDecompose(HWND window, WPARAM) { showView(window, decomposeSelected(session)); }

void onFindDuplicates(HWND window, WPARAM) { showView(window, findDuplicatesInList(session)); }

void onExit(HWND window, WPARAM) { EndDialog(window, 0); }

void onSplashDisable(HWND window, WPARAM) { showView(window, toggleSplashDisabled(session)); }

void onRefresh(HWND window, WPARAM) { showView(window, refresh(session)); }

void onSaveLog(HWND window, WPARAM) { showView(window, saveLog(session)); }

void onAbout(HWND, WPARAM) {
  // With no owner, the main window stays enabled while About is open.
  DialogBoxParamA(hInst, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, aboutDlgProc, 0);
}

struct Command {
  WORD id;
  // Gets the whole wParam because the list's handler needs the notification code in its high word.
  void (*run)(HWND window, WPARAM wParam);
};

// Every other id, the Escape key's IDCANCEL among them, is ignored.
const Command commands[] = {
    {IDC_BIOS_LIST, onBiosList},  {IDM_SET_BIOS_DIR, onSetBiosDir},
    {IDM_DECOMPOSE, onDecompose}, {IDM_FIND_DUPLICATES, onFindDuplicates},
    {IDM_EXIT, onExit},           {IDM_SPLASH_DISABLE, onSplashDisable},
    {IDM_REFRESH, onRefresh},     {IDM_SAVE_LOG, onSaveLog},
    {IDM_ABOUT, onAbout},
};

void onInitDialog(HWND window) {
  // The program's icon in the caption and the task bar as well, not only on the file.
  const HICON icon = LoadIconA(hInst, MAKEINTRESOURCEA(IDI_CORVANE));
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // Must exist before the first showView below, which may fill it. LBS_NOTIFY makes it report
  // selections; LBS_SORT means an item's position can differ from its row's.
  hBiosList = CreateWindowExA(
      WS_EX_CLIENTEDGE, "listbox", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_DISABLENOSCROLL, 29, 42, 146,
      292, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BIOS_LIST)), hInst, nullptr);
  listFont =
      CreateFontA(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Terminal");
  SendMessageA(hBiosList, WM_SETFONT, reinterpret_cast<WPARAM>(listFont), FALSE);
  showView(window, openMainWindow(session));
}

void showNotices(HWND owner, const std::vector<Notice>& notices) {
  for (const Notice& notice : notices)
    showNotice(notice.ownedByWindow ? owner : nullptr, notice.text);
}

}  // namespace

void showView(HWND window, const WindowView& view) {
  // Skipping an unchanged list keeps its selection, which a refill would clear. The notices come
  // last because each box blocks until dismissed, with the new state already set behind it.
  if (view.listChanged) showBiosList(view.rows);
  showBiosInfo(window, view.fields);
  setDecomposeEnabled(window, view.decomposeEnabled);
  setSplashChecked(window, view.splashChecked);
  showNotices(window, view.notices);
}

INT_PTR CALLBACK mainDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog(window);
      break;
    case WM_CLOSE:
      EndDialog(window, 0);
      break;
    case WM_DESTROY:
      DeleteObject(listFont);
      listFont = nullptr;
      break;
    case WM_COMMAND:
      for (const Command& command : commands)
        if (command.id == LOWORD(wParam)) command.run(window, wParam);
      break;
    default:
      // A registered message's number is known only at run time, so it can't be a case label. The
      // zero test keeps WM_NULL from matching when registering failed.
      if (menuStateMessage != 0 && message == menuStateMessage) {
        // A dialog procedure's return value only says whether the message was handled; the
        // sender's answer travels in DWLP_MSGRESULT.
        SetWindowLongPtrA(window, DWLP_MSGRESULT, menuState(window));
        return TRUE;
      }
  }
  return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  hInst = instance;
  menuStateMessage = RegisterWindowMessageA(CORVANE_MENU_STATE_MESSAGE);
  session = programSession();
  StartView step = startUp(session);
  for (;;) {
    // Shown before the step is acted on, so the user reads them before the next window opens.
    showNotices(nullptr, step.notices);
    switch (step.next) {
      case StartStep::Splash:
        // The splash puts the next step in `step` when its time is up; a splash that cannot
        // be shown is passed over.
        if (DialogBoxParamA(hInst, MAKEINTRESOURCEA(IDD_SPLASH), nullptr, splashDlgProc,
                            reinterpret_cast<LPARAM>(&step)) == -1)
          step = closeSplash(session);
        break;
      case StartStep::ChooseFolder:
        step = chooseFirstFolder(session, askBiosDir(nullptr, session.settings.biosDir));
        break;
      case StartStep::MainWindow:
        DialogBoxParamA(hInst, MAKEINTRESOURCEA(IDD_MAIN), nullptr, mainDlgProc, 0);
        return 0;
      case StartStep::Quit:
        return 0;
    }
  }
}
