// Black-box GUI tests of corvane.exe: each case prepares a folder, starts the real program
// there under Wine and works it like a user through window messages (see driver.h).
//   gui_win32_driver <case> <corvane.exe> <tarvex.exe> <work folder>
//   gui_win32_driver --pose <corvane.exe> <tarvex.exe> <work folder> <image folder> <image>
// --pose opens corvane on a copy of the image folder with <image> selected, prints "ready" and
// keeps it so until the file "done" appears in <work folder>\screenshot (for a screenshot).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "imagegen.h"
#include "resource.h"

using namespace gui;

namespace {

// Built by main from the command line with positional initialisation, so the order of the strings
// matters: the two programs, the work folder, then the case name. The cases that start corvane
// call prepare() first and work inside the CaseFolder it returns. The resources case reads
// corvaneExe directly and prepares nothing, and --pose uses the fixed name "screenshot" in place
// of a case name.
struct Env {
  std::string corvaneExe, tarvexExe, workRoot, caseName;
  CaseFolder prepare() const { return prepareCase(workRoot, caseName, corvaneExe, tarvexExe); }
};

// Texts corvane must show, as the user reads them.
const std::string error1 = "Error 1: Filesize over 4096kb!\n\nNot a PS2 BIOS file!";
const std::string error2 = "Error 2: Not a PS2 BIOS file!";
// Doubles as a switch in listAndSelection: a row whose expected text equals this one has its file
// deleted just before it is selected.
const std::string error3 = "Error 3: BIOS file deleted?";
const std::string error4 = "Error 4: Counted more than 50 bin files!\n\n50 Allowed!";

// Images of the generator with what the panel and the log must show for them.
struct Sample {
  // The file name in the BIOS folder and also the text of the list item. It is a bare pointer, so
  // whatever it points to must outlive the Sample; string literals do.
  const char* name;
  // Fourteen characters that the panel values are read from: four digits of build, a region
  // letter, a machine letter, then year, month and day. "0160AC20011004" gives 01.60, USA,
  // Console, 2001, 10, 04.
  const char* version;
  // Image size in bytes. The expected Integrity is this as a whole percentage of 4194304, rounded
  // down.
  uint32_t size;
  imagegen::MarkerForm form;
  // Compared as a whole with what fields(main) returns, so the order and the padding count: a
  // region is filled with blanks to seven characters, as in "USA    ".
  std::vector<std::string> panel;  // Build, Region, Machine, Year, Month, Day, Filesize, Integrity
  // The same eight values in the same order, but region and machine are in mixed case here, where
  // the panel has capitals.
  std::vector<std::string> log;    // the keys' values in the log's order
};

// The rounding case: 524288 of 4194304 bytes is 12.5 percent, and corvane must show 12%. It is
// also the image that decompose compares byte for byte.
const Sample europe = {"europe-0120.bin",
                       "0120EC20001213",
                       524288,
                       imagegen::MarkerForm::A,
                       {"01.20", "EUROPE ", "CONSOLE", "2000", "12", "13", "524288", "12%"},
                       {"01.20", "Europe ", "Console", "2000", "12", "13", "524288", "12%"}};
// The largest size corvane accepts, exactly 4096 kb, so it must be identified with 100% and not
// refused with Error 1.
const Sample usa = {"usa-0160.bin",
                    "0160AC20011004",
                    4194304,
                    imagegen::MarkerForm::B,
                    {"01.60", "USA    ", "CONSOLE", "2001", "10", "04", "4194304", "100%"},
                    {"01.60", "USA    ", "Console", "2001", "10", "04", "4194304", "100%"}};
const Sample devkit = {"devkit-0190.bin",
                       "0190TD20020207",
                       2097152,
                       imagegen::MarkerForm::A,
                       {"01.90", "T10K   ", "DEVELOPMENT", "2002", "02", "07", "2097152", "50%"},
                       {"01.90", "T10k   ", "Development", "2002", "02", "07", "2097152", "50%"}};
// Lower-case region letter and an unknown machine letter.
const Sample odd = {"odd-0200.bin",
                    "0200aX20040614",
                    1048576,
                    imagegen::MarkerForm::B,
                    {"02.00", "UNKNOWN", "", "2004", "06", "14", "1048576", "25%"},
                    {"02.00", "Unknown", "", "2004", "06", "14", "1048576", "25%"}};

// The generator gets the same seed unless a caller passes another. Decompose depends on that: it
// calls this again for europe and compares the extracted files with the result, so both calls have
// to yield the image that writeSample put on disk.
imagegen::Image imageOf(const Sample& sample, uint32_t seed = 11) {
  return imagegen::realistic(sample.version, {0x3200, 0x8001, 0x1100, 0x6000, 0x2F0A}, sample.size,
                             sample.form, seed);
}

void writeSample(const std::string& folder, const Sample& sample) {
  writeBytes(joinPath(folder, sample.name), imagegen::build(imageOf(sample)));
}

// Makes a file that corvane lists, since the scan takes it by name, but that it must refuse with
// Error 2 when selected and leave out of the log.
void writeNotBios(const std::string& folder, const std::string& name) {
  writeText(joinPath(folder, name), "Notes on my collection; not an image.\r\n");
}

// A size of 0 makes an empty file. The oversized files of the cases use 5 * 1024 * 1024 = 5242880
// bytes, which is above the limit of 4194304.
void writeZeros(const std::string& path, size_t size) {
  writeBytes(path, std::vector<uint8_t>(size, 0));
}

// An emptied panel: eight empty strings, one for each field that fields(main) returns.
const std::vector<std::string> noFields(8, "");

// Accepts null and a handle whose window is already destroyed, which matters here because the
// windows belong to another process and can vanish between two calls.
bool isVisible(HWND window) {
  return window != nullptr && IsWindow(window) && IsWindowVisible(window);
}

// Starts corvane on settings that skip the splash and name `biosDir`, and waits for its main
// window.
HWND startMain(Program& program, const CaseFolder& folder, const std::string& biosDir) {
  // The settings have to be on disk before the program starts, as it chooses between splash and
  // main window at start-up. The callers pass biosDir with its trailing backslash, the form in
  // which corvane saves it.
  writeSettings(folder, true, biosDir);
  if (!start(program, folder)) return nullptr;
  const HWND main = findDialog(program, "Corvane");
  // A missing window is recorded as a failure here, so callers just return on null without a
  // message of their own.
  expect(main != nullptr, "the main window opens");
  return main;
}

void expectMenu(HWND main, bool decomposeEnabled, bool splashChecked, const std::string& when) {
  // The state is read once and used for both the comparison and the message, so a failure line
  // names the state that was really found and not the wanted one.
  const MenuState state = menuState(main);
  expect(state.decomposeEnabled == decomposeEnabled,
         when + ": Decompose BIOS is " + (state.decomposeEnabled ? "enabled" : "greyed"));
  expect(state.splashChecked == splashChecked,
         when + ": Splash Disable is " + (state.splashChecked ? "checked" : "unchecked"));
}

// Ends a case by the menu. The command is posted, so the test does not sit inside a call to a
// program that is shutting down; the wait for the exit status follows separately.
void exitProgram(Program& program, HWND main) {
  postCommand(main, IDM_EXIT);
  expect(program.waitForExit() == 0, "Exit ends the program with status 0");
}

// The picture control of a splash or About window takes the size of bitmap 102, 256 x 184
// (with or without its sunken edge, as the platform sizes it).
void expectPicture(HWND dialog, const std::string& where) {
  // Stops at the first child whose static type is a bitmap. If the loop runs out, no such control
  // exists, and the last line records that as a failure.
  for (HWND child : children(dialog)) {
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) continue;
    RECT outer, client;
    GetWindowRect(child, &outer);
    GetClientRect(child, &client);
    // Two measurements are accepted because the sunken edge may lie outside or inside the bitmap's
    // size. With an edge of two pixels, a client area of 256 x 184 has an outer size of 260 x 188,
    // and then just the second test holds.
    const bool outerFits = outer.right - outer.left == 256 && outer.bottom - outer.top == 184;
    const bool clientFits = client.right == 256 && client.bottom == 184;
    expect(outerFits || clientFits, where + ": the picture is 256 x 184, got " +
                                        std::to_string(outer.right - outer.left) + " x " +
                                        std::to_string(outer.bottom - outer.top));
    expect(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE,
           where + ": the picture is sunken");
    return;
  }
  expect(false, where + ": a picture control is shown");
}

// ---- start-up ----

void firstStartCancel(const Env& env) {
  // Writes no settings, so corvane finds neither a splash choice nor a folder and has to go
  // through splash and folder browser in turn.
  const CaseFolder folder = env.prepare();
  writeSample(folder.bios, europe);
  Program program;
  if (!start(program, folder)) return;

  const HWND splash = findSplash(program);
  // expect records a failure and hands its condition back, so it can guard the steps that follow.
  // Where a later step needs the window, the case returns here; where it doesn't, the result is
  // ignored and the case goes on.
  if (!expect(splash != nullptr, "a first start shows the splash")) return;
  expect(SendMessageA(GetDlgItem(splash, IDC_SPLASH_DISABLE), BM_GETCHECK, 0, 0) == BST_UNCHECKED,
         "'Splash disable' starts unticked");
  expectText(itemText(splash, IDC_SPLASH_DISABLE), "Splash disable", "the splash's check box");
  expect(childWithText(splash, "Static", "Click to visit Vesh's website!") != nullptr,
         "the splash shows the site link");
  expectPicture(splash, "splash");
  // Neither Escape nor Enter closes the splash.
  PostMessageA(splash, WM_KEYDOWN, VK_ESCAPE, 0);
  // IDCANCEL and IDOK are what a dialog makes of Escape and Enter. Sending them directly covers a
  // splash that handles the commands even if it ignores the key itself.
  PostMessageA(splash, WM_COMMAND, IDCANCEL, 0);
  PostMessageA(splash, WM_COMMAND, IDOK, 0);
  // The messages were merely queued by PostMessageA. Without this pause the next check could run
  // before the splash had handled them and would pass for the wrong reason.
  settle(splash);
  expect(isVisible(splash), "Escape and Enter leave the splash open");
  expect(waitGone(splash), "the splash closes by itself");

  const Browser browser = answerBrowser(program, "");  // Cancel
  if (!expect(browser.shown, "with no folder known, the folder browser asks for one")) return;
  expect(browser.owner == nullptr, "the first folder browser has no owner");
  expect(browser.instructed, "the browser says \"Select PS2 BIOS dir\"");

  // A main window that opened and closed again would leave no trace after the exit, so the case
  // looks for it for as long as the program runs and remembers a sighting.
  bool sawMain = false;
  while (program.running()) {
    sawMain = sawMain || visibleDialog(program, "Corvane") != nullptr;
    Sleep(20);
  }
  expect(program.waitForExit() == 0, "cancelling the browser ends the program with status 0");
  expect(!sawMain, "cancelling the browser shows no main window");
  // Read after the exit. The splash has saved its choice although the browser was then cancelled,
  // whereas the folder stays unsaved.
  expectText(settingsValue(folder, "screen"), "false", "the splash saved \"screen\" on closing");
  expectText(settingsValue(folder, "biosdir"), "", "no folder saved after Cancel");
}

void firstStartChooseFolder(const Env& env) {
  const CaseFolder folder = env.prepare();
  writeSample(folder.bios, europe);
  Program program;
  if (!start(program, folder)) return;

  const HWND splash = findSplash(program);
  if (!expect(splash != nullptr, "a first start shows the splash")) return;
  const HWND box = GetDlgItem(splash, IDC_SPLASH_DISABLE);
  DWORD_PTR ignored = 0;
  // The click is sent, not posted, so the box is ticked when the call returns. The limit of ten
  // seconds keeps a hung program from holding the test for good.
  SendMessageTimeoutA(box, BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &ignored);
  expect(SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED, "a click ticks 'Splash disable'");
  // Has to run while the splash is still open, since closing it is what writes set.ini.
  expect(!fileExists(joinPath(folder.root, "set.ini")),
         "ticking saves nothing before the splash closes");
  expect(waitGone(splash), "the splash closes by itself");
  expectText(settingsValue(folder, "screen"), "true", "closing the ticked splash saves \"screen\"");

  // The folder is given without a trailing backslash; the check of "biosdir" below expects corvane
  // to have added it.
  const Browser browser = answerBrowser(program, folder.bios);
  if (!expect(browser.shown, "with no folder known, the folder browser asks for one")) return;
  const HWND main = findDialog(program, "Corvane");
  if (!expect(main != nullptr, "choosing a folder opens the main window")) return;
  expectList(listItems(biosList(main)), {europe.name}, "the chosen folder's images are listed");
  expectText(settingsValue(folder, "biosdir"), folder.bios + "\\",
             "the chosen folder is saved with its trailing backslash");
  // Decompose BIOS stays greyed because an image is listed but none is selected.
  expectMenu(main, false, true, "after a first start with the splash ticked off");
  exitProgram(program, main);
}

void splashDisabledStart(const Env& env) {
  const CaseFolder folder = env.prepare();
  writeSample(folder.bios, europe);
  writeSettings(folder, true, folder.bios + "\\");
  Program program;
  if (!start(program, folder)) return;
  HWND main = nullptr;
  bool sawSplash = false;
  // The unsigned difference is read as a signed number so that the limit of 15 seconds still works
  // when the tick counter wraps to zero. With until = 0x100 and a current count of 0xFFFFFF00, the
  // difference is 0x200, or 512 ms left; a plain comparison would take the time as over.
  for (DWORD until = GetTickCount() + 15000;
       !main && static_cast<LONG>(until - GetTickCount()) > 0;) {
    // The splash is looked for before the main window in each round, and a sighting is kept.
    // Waiting just for the main window would miss a splash that had already closed.
    sawSplash = sawSplash || findSplash(program, 0) != nullptr;
    main = visibleDialog(program, "Corvane");
    Sleep(10);
  }
  if (!expect(main != nullptr, "the main window opens")) return;
  expect(!sawSplash, "\"screen\"=\"true\" skips the splash");
  expectMenu(main, false, true, "at start with the splash disabled");

  // The window as the resources and the start-up make it.
  const HWND list = biosList(main);
  expectText(className(list), "ListBox", "control 50 is a list");
  const LONG style = GetWindowLongA(list, GWL_STYLE);
  const LONG wanted = WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_DISABLENOSCROLL;
  // Tests that all wanted bits are set at once and leaves other style bits out of account.
  expect((style & wanted) == wanted, "the list is sorted, notifies and keeps its scroll bar");
  expect(GetWindowLongA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, "the list is sunken");
  RECT place;
  GetWindowRect(list, &place);
  // GetWindowRect gives screen coordinates. A null source window means the screen, and the RECT is
  // passed as two points, so both corners are moved into the main window's client area and the
  // result no longer depends on where the window stands.
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&place), 2);
  expect(place.left == 29 && place.top == 42 && place.right - place.left == 146 &&
             place.bottom - place.top == 292,
         "the list lies at 29, 42 with size 146 x 292");
  // Group boxes are windows of class "Button" and plain labels of class "Static", hence the
  // different class in the two loops.
  for (const char* text : {"Available BIOS:", "Info on:", "Version:", "Date:", "Status:"})
    expect(childWithText(main, "Button", text) != nullptr, std::string("group box ") + text);
  for (const char* text :
       {"Build #:", "Region:", "Machine:", "Year:", "Month:", "Day:", "Filesize:", "Integrity:"})
    expect(childWithText(main, "Static", text) != nullptr, std::string("label ") + text);
  for (int id : {IDC_BUILD, IDC_REGION, IDC_MACHINE, IDC_YEAR, IDC_MONTH, IDC_DAY, IDC_FILESIZE,
                 IDC_INTEGRITY})
    expect(GetWindowLongA(GetDlgItem(main, id), GWL_STYLE) & ES_READONLY,
           "field " + std::to_string(id) + " is read-only");
  expectList(fields(main), noFields, "the fields start empty");

  // Splash Disable toggles the mark and the saved setting.
  sendCommand(main, IDM_SPLASH_DISABLE);
  // The mark and the setting say the same thing: checked and "true" both mean that the splash is
  // skipped. The case starts with it checked, so the first command must clear it and the second
  // set it again.
  expectMenu(main, false, false, "after Splash Disable");
  expectText(settingsValue(folder, "screen"), "false", "Splash Disable saves at once");
  sendCommand(main, IDM_SPLASH_DISABLE);
  expectMenu(main, false, true, "after Splash Disable again");
  expectText(settingsValue(folder, "screen"), "true", "Splash Disable again saves at once");

  // About opens without owner, so the main window stays usable; OK, Escape and the close
  // button each close it.
  const std::function<void(HWND)> closers[] = {
      [](HWND about) { PostMessageA(GetDlgItem(about, IDC_ABOUT_OK), BM_CLICK, 0, 0); },
      [](HWND about) { PostMessageA(about, WM_KEYDOWN, VK_ESCAPE, 0); },
      [](HWND about) { PostMessageA(about, WM_SYSCOMMAND, SC_CLOSE, 0); },
  };
  // Runs parallel to closers: entry k names the way of closing that closers[k] uses, and the loop
  // below counts to 3. A new way needs an entry in both and a higher bound.
  const char* closerNames[] = {"OK", "Escape", "the close button"};
  for (int k = 0; k < 3; ++k) {
    // About is opened afresh in each round, because the round before has closed it.
    postCommand(main, IDM_ABOUT);
    const HWND about = findDialog(program, "About Corvane");
    if (!expect(about != nullptr, "About Corvane opens")) return;
    // These checks concern the open window and not how it closes, so one round of them is enough.
    if (k == 0) {
      expect(GetWindow(about, GW_OWNER) == nullptr, "the About window has no owner");
      expect(IsWindowEnabled(main), "the main window stays enabled under About");
      // Sent with a time limit, so that a main window blocked by About shows up as a failure and
      // does not stop the test.
      expect(sendCommand(main, IDM_SPLASH_DISABLE, 10000),
             "the main window works while About shows");
      expectMenu(main, false, false, "Splash Disable while About shows");
      // Toggles the mark back, leaving the splash disabled as it was before About opened.
      sendCommand(main, IDM_SPLASH_DISABLE, 10000);
      expectText(itemText(about, IDC_ABOUT_OK), "OK", "About's button");
      expect(childWithText(about, "Button", "Credits:") != nullptr, "About shows its credits");
      expect(childWithText(about, "Static", "Corvane 1.0.0") != nullptr, "About names the version");
      expectPicture(about, "About");
    }
    closers[k](about);
    expect(waitGone(about), std::string(closerNames[k]) + " closes the About window");
  }

  // Taken after the last toggle, so that a difference found after the exit can come from the exit
  // alone.
  const std::string settingsBefore = readText(joinPath(folder.root, "set.ini"));
  exitProgram(program, main);
  expectText(readText(joinPath(folder.root, "set.ini")), settingsBefore, "Exit writes no settings");
}

void escapeAndClose(const Env& env) {
  const CaseFolder folder = env.prepare();
  writeSample(folder.bios, europe);
  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return;
  // Escape is tried at the list, at the window itself and as the IDCANCEL command, since the key
  // normally reaches whichever control has the focus.
  PostMessageA(biosList(main), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
  postCommand(main, IDCANCEL);
  settle(main);
  expect(program.running() && isVisible(main), "Escape does not close the main window");
  // SC_CLOSE is the system command that the title bar's close button produces, so this follows the
  // same route as a click on it.
  PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  expect(program.waitForExit() == 0, "the close button ends the program with status 0");
}

// ---- the list and the info panel ----

// Names outside the system's ANSI code page (Japanese, emoji) are listed as they are and
// select like any other: corvane.exe runs with UTF-8 as its code page.
void unicodeNames(const Env& env) {
  const CaseFolder folder = env.prepare();
  // Copies that keep the images and the expected values; just the names change. The new names are
  // string literals, so the pointers stay valid.
  Sample japanese = europe, emoji = usa;
  japanese.name = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.bin";
  emoji.name = "\xF0\x9F\x98\x80 usa.bin";
  writeSample(folder.bios, japanese);
  writeSample(folder.bios, emoji);
  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return;
  std::vector<std::string> listed = listItems(biosList(main));
  // The program's own order for such names depends on the locale, so the case puts them into byte
  // order before comparing: the Japanese name begins with 0xE6 and the emoji with 0xF0, hence the
  // order of the expected list.
  std::sort(listed.begin(), listed.end());
  expectList(listed, {japanese.name, emoji.name}, "the names as the file system holds them");
  for (const Sample* sample : {&japanese, &emoji}) {
    // A failed selection skips to the next name, so one bad name does not hide the result of the
    // other.
    if (!expect(selectItemAndWait(main, sample->name), std::string("select ") + sample->name))
      continue;
    expectList(fields(main), sample->panel, std::string(sample->name) + " is identified");
    expect(noNotice(program), std::string(sample->name) + ": no box");
  }
  exitProgram(program, main);
}

void listAndSelection(const Env& env) {
  const CaseFolder folder = env.prepare();
  // A proper image whose file must exist during the scan and be deleted later. It is never
  // identified, so its expected values are empty.
  const Sample gone = {"gone-0100.bin", "0100JC20000117", 65536, imagegen::MarkerForm::A, {}, {}};
  // Written in reverse order, so that the folder search is unlikely to return them sorted.
  writeSample(folder.bios, usa);
  writeSample(folder.bios, odd);
  writeNotBios(folder.bios, "notes.bin");
  writeZeros(joinPath(folder.bios, "huge.bin"), 5 * 1024 * 1024);
  writeSample(folder.bios, gone);
  writeSample(folder.bios, europe);
  writeSample(folder.bios, devkit);
  const std::vector<std::string> sorted = {"devkit-0190.bin", "europe-0120.bin", "gone-0100.bin",
                                           "huge.bin",        "notes.bin",       "odd-0200.bin",
                                           "usa-0160.bin"};
  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return;
  expectList(listItems(biosList(main)), sorted, "the list is sorted");
  // If the folder search happens to return sorted names, an unsorted list would look right as
  // well. The case can't force another order, so it prints a note and does not fail.
  if (discoveryOrder(folder.bios) == sorted)
    std::printf("note: the folder search returned the names sorted already\n");
  expectMenu(main, false, true, "at start");

  // A row expects either an identified image or a box: an empty error text selects the first, and
  // panel is then compared; otherwise panel is left empty and unused.
  struct Row {
    const char* name;
    std::vector<std::string> panel;  // the fields, when identified
    std::string error;               // else the box's text
    const char* why;
  };
  // The order matters: each file that must be refused comes right after one that is identified.
  // The fields are full and Decompose BIOS is enabled at that moment, so the checks prove that
  // corvane clears them and not just that they were empty before.
  const Row rows[] = {
      {europe.name, europe.panel, "", "a good image fills the eight fields"},
      {"notes.bin", {}, error2, "a foreign file"},
      {usa.name, usa.panel, "", "a 4 MiB image with marker form B, 100%"},
      {"huge.bin", {}, error1, "a 5 MiB file"},
      {devkit.name, devkit.panel, "", "a development machine"},
      {odd.name, odd.panel, "", "unknown region and machine letters"},
      {"gone-0100.bin", {}, error3, "a file deleted after the scan"},
  };
  for (const Row& row : rows) {
    const std::string what = std::string(row.name) + " (" + row.why + ")";
    // Deleted after the scan and before the selection, so the name is still in the list while the
    // file is gone.
    if (row.error == error3) DeleteFileA(joinPath(folder.bios, row.name).c_str());
    if (!row.error.empty()) {
      // Does not wait for the selection to finish, because the program is held by the message box
      // until answerNotice closes it.
      selectItem(main, row.name);
      const Notice notice = answerNotice(program);
      expect(notice.shown, what + ": a Notice! box");
      expectText(notice.text, row.error, what + ": the box");
      expect(notice.owner == main, what + ": the box belongs to the main window");
      // Closing the box does not mean the program is done with the selection. Decompose BIOS was
      // enabled by the row before, so its greying is a sign to wait for before the fields are
      // read.
      waitUntil([&] { return !menuState(main).decomposeEnabled; });
      expect(noNotice(program), what + ": one box only");
      expectList(fields(main), noFields, what + ": the fields are empty");
      expectMenu(main, false, true, what);
    } else {
      expect(selectItemAndWait(main, row.name), what + ": shown without a box");
      expectList(fields(main), row.panel, what);
      expectMenu(main, true, true, what);
    }
  }

  // The same with the mouse, which the list turns into the selection-change notification.
  selectItemAndWait(main, europe.name);
  // The image selected just before is a different one, so the fields can match usa only if the
  // click has an effect.
  clickItem(main, usa.name);
  // A click gives no sign of completion, so the fields are polled. The outcome is not checked
  // here; a timeout surfaces in the expectList that follows.
  waitUntil([&] { return fields(main) == usa.panel; });
  expect(noNotice(program), "a click on a good image shows no box");
  expect(SendMessageA(biosList(main), LB_GETCURSEL, 0, 0) == listIndex(biosList(main), usa.name),
         "the click selects the item");
  expectList(fields(main), usa.panel, "a click on " + std::string(usa.name));
  expectMenu(main, true, true, "after a click on a good image");

  // Refresh empties the panel and greys Decompose BIOS; the deleted file is gone.
  sendCommand(main, IDM_REFRESH, 10000);
  expectList(fields(main), noFields, "Refresh empties the fields");
  expectMenu(main, false, true, "after Refresh");
  std::vector<std::string> left = sorted;
  // Only the deleted file drops out. The foreign and the oversized file stay, since the scan lists
  // files without judging their content.
  left.erase(std::find(left.begin(), left.end(), "gone-0100.bin"));
  expectList(listItems(biosList(main)), left, "Refresh scans the folder again");
  exitProgram(program, main);
}

void tooManyImages(const Env& env) {
  const CaseFolder folder = env.prepare();
  // One more than the limit of 50. The numbers have two digits, image-00 to image-50, and each
  // image gets its own seed.
  for (int k = 0; k < 51; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "image-%02d.bin", k);
    const imagegen::Image image = imagegen::realistic(
        "0120EC20001213", {0x200}, 0, imagegen::MarkerForm::A, static_cast<uint32_t>(k));
    writeBytes(joinPath(folder.bios, name), imagegen::build(image));
  }
  // startMain is no use here: it waits for the main window, which doesn't appear until the warning
  // has been answered.
  writeSettings(folder, true, folder.bios + "\\");
  Program program;
  if (!start(program, folder)) return;
  // The warning comes while the main window is being set up, before it shows.
  const Notice notice = answerNotice(program);
  expect(notice.shown, "51 images: a Notice! box");
  expectText(notice.text, error4, "51 images");
  // The handle of the main window isn't known yet at this point, so the owner is recognised by its
  // title.
  expectText(windowText(notice.owner), "Corvane", "the Error 4 box belongs to the main window");
  const HWND main = findDialog(program, "Corvane");
  if (!expect(main != nullptr, "the main window opens")) return;
  settle(main);
  expect(noNotice(program), "Error 4 shows once per scan");
  std::vector<std::string> first50 = discoveryOrder(folder.bios);
  // The cut comes before the sort. corvane stops at the 50th file it finds, so the one to drop is
  // the last in search order; sorting first would drop image-50.bin, which may be a file that
  // corvane lists.
  first50.resize(50);
  std::sort(first50.begin(), first50.end());
  expectList(listItems(biosList(main)), first50, "the first 50 images found are listed");

  postCommand(main, IDM_REFRESH);
  const Notice again = answerNotice(program);
  expectText(again.text, error4, "Refresh with 51 images");
  settle(main);
  expect(noNotice(program), "Error 4 shows once on Refresh");
  expect(SendMessageA(biosList(main), LB_GETCOUNT, 0, 0) == 50, "Refresh lists 50 images");

  // Leaves exactly 50 files, the highest count that must pass without a warning.
  DeleteFileA(joinPath(folder.bios, "image-00.bin").c_str());
  // Sent and not posted as above: with no box to answer, the command has to complete within the
  // time limit, and that is the proof that none appeared.
  expect(sendCommand(main, IDM_REFRESH, 10000), "exactly 50 images: no warning");
  expect(SendMessageA(biosList(main), LB_GETCOUNT, 0, 0) == 50, "exactly 50 images are all listed");
  exitProgram(program, main);
}

void setBiosDir(const Env& env) {
  const CaseFolder folder = env.prepare();
  const std::string other = joinPath(folder.root, "other");
  std::filesystem::create_directories(other);
  writeSample(folder.bios, europe);
  writeSample(folder.bios, usa);
  writeSample(other, devkit);
  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return;
  // Fills the fields first, so that Cancel can be seen to keep them and a new folder to empty
  // them.
  selectItemAndWait(main, europe.name);
  expectList(fields(main), europe.panel, "before Set BIOS dir");

  // Posted, because the command doesn't finish until the browser is answered. Other cases post
  // their commands for the same reason wherever a box or browser has to open.
  postCommand(main, IDM_SET_BIOS_DIR);
  const Browser cancelled = answerBrowser(program, "");
  expect(cancelled.shown, "Set BIOS dir shows the folder browser");
  expect(cancelled.owner == main, "the browser belongs to the main window");
  expect(cancelled.instructed, "the browser says \"Select PS2 BIOS dir\"");
  // After Cancel nothing changes that could be waited for, so the program just gets time to finish
  // before its state is compared with the old one.
  settle(main);
  expectList(listItems(biosList(main)), {europe.name, usa.name}, "Cancel keeps the list");
  expectList(fields(main), europe.panel, "Cancel keeps the fields");
  expectMenu(main, true, true, "after Cancel");
  expectText(settingsValue(folder, "biosdir"), folder.bios + "\\", "Cancel keeps the folder");

  postCommand(main, IDM_SET_BIOS_DIR);
  answerBrowser(program, other);
  const std::vector<std::string> otherNames = {devkit.name};
  // The list is the first visible sign of the change of folder; reading it right after the browser
  // closes could still give the old names.
  waitUntil([&] { return listItems(biosList(main)) == otherNames; });
  expectList(listItems(biosList(main)), otherNames, "the new folder is listed");
  expectList(fields(main), noFields, "a new folder empties the fields");
  expectMenu(main, false, true, "after a new folder");
  expectText(settingsValue(folder, "biosdir"), other + "\\", "the new folder is saved");

  postCommand(main, IDM_SET_BIOS_DIR);
  answerBrowser(program, "Z:\\");
  // Waits for the setting and not for the list, because what the root holds is not known to the
  // test. The path already ends in a backslash, and a second one must not be added.
  waitUntil([&] { return settingsValue(folder, "biosdir") == "Z:\\"; });
  expectText(settingsValue(folder, "biosdir"), "Z:\\", "a drive's root keeps its one backslash");
  exitProgram(program, main);
}

// ---- the commands on the whole list ----

// The sections of a profile file in their order, each with its lines; blank lines between
// sections are the writer's layout and left out.
std::vector<std::pair<std::string, std::vector<std::string>>> sections(const std::string& text) {
  // Walks the text line by line: a line in brackets opens a section, and other lines go to the
  // section opened last. Lines before the first header are dropped.
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    // A last line without a line end runs to the end of the text. at then becomes size + 2, which
    // ends the loop. For "[a]\r\nx=1\r\n" the steps are 0, 5 and 10, and 10 is the size.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
      out.push_back({line.substr(1, line.size() - 2), {}});
    else if (!out.empty())
      out.back().second.push_back(line);
  }
  // Removes blank lines at the end of a section but keeps those inside it, because the log itself
  // has an entry that produces a blank line followed by "=".
  for (auto& section : out)
    while (!section.second.empty() && section.second.back().empty()) section.second.pop_back();
  return out;
}

// Wine's profile writer, which corvane.exe uses there, trims values and drops empty lines
// (Windows keeps both): under Wine the log's lines are compared in that reduced form.
std::vector<std::string> asProfileWriterKeepsThem(const std::vector<std::string>& lines) {
  // Wine's ntdll.dll exports this function and that of Windows does not. The answer can't change
  // while the test runs, so it is worked out once.
  static const bool underWine =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  if (!underWine) return lines;
  std::vector<std::string> out;
  // Each line is copied because it gets trimmed. "Region=USA    " becomes "Region=USA", an empty
  // line disappears and "=" stays.
  for (std::string line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

void saveLog(const Env& env) {
  const CaseFolder folder = env.prepare();
  const std::string other = joinPath(folder.root, "other");
  const std::string empty = joinPath(folder.root, "empty");
  std::filesystem::create_directories(other);
  std::filesystem::create_directories(empty);
  const Sample* identified[] = {&europe, &usa, &odd};
  for (const Sample* sample : identified) writeSample(folder.bios, *sample);
  writeNotBios(folder.bios, "notes.bin");
  writeZeros(joinPath(folder.bios, "huge.bin"), 5 * 1024 * 1024);
  writeSample(other, devkit);
  const std::string logPath = joinPath(folder.root, "bioslist.txt");

  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return;
  // No image is selected, as the command works on the whole list. It is sent, so the log is
  // complete when the next line reads it.
  sendCommand(main, IDM_SAVE_LOG);
  const auto log = sections(readText(logPath));
  // Sections follow the folder search, not the list's order; unidentified files have none.
  std::vector<std::string> expectedNames, names;
  // The outer loop follows the folder search and the inner one picks out the identified images.
  // That gives the expected order and leaves notes.bin and huge.bin out.
  for (const std::string& name : discoveryOrder(folder.bios))
    for (const Sample* sample : identified)
      if (name == sample->name) expectedNames.push_back(name);
  for (const auto& section : log) names.push_back(section.first);
  expectList(names, expectedNames, "the log's sections");
  // Names for the values in Sample::log, so both must keep the same order and the length of 8 that
  // the loop below uses.
  const char* keys[] = {"Build", "Region", "Machine",  "Year",
                        "Month", "Day",    "Filesize", "Integrity"};
  for (const auto& section : log) {
    for (const Sample* sample : identified) {
      if (section.first != sample->name) continue;
      std::vector<std::string> lines;
      for (int k = 0; k < 8; ++k) lines.push_back(std::string(keys[k]) + "=" + sample->log[k]);
      lines.push_back("");  // the entry whose key is a line end and whose value is empty
      lines.push_back("=");
      // Both sides go through the same reduction. A section has ten lines in full, the eight keys,
      // a blank one and "=", and nine under Wine, where the blank one falls away.
      expectList(asProfileWriterKeepsThem(section.second), asProfileWriterKeepsThem(lines),
                 "the log's section " + section.first);
    }
  }

  // After a change of folder the log holds only the new folder's images.
  postCommand(main, IDM_SET_BIOS_DIR);
  answerBrowser(program, other);
  waitUntil([&] { return listItems(biosList(main)) == std::vector<std::string>{devkit.name}; });
  sendCommand(main, IDM_SAVE_LOG);
  names.clear();
  for (const auto& section : sections(readText(logPath))) names.push_back(section.first);
  expectList(names, {devkit.name}, "the log after a change of folder");

  postCommand(main, IDM_SET_BIOS_DIR);
  answerBrowser(program, empty);
  waitUntil([&] { return listItems(biosList(main)).empty(); });
  // The log of the previous folder is still on disk at this moment, so the file can be absent
  // afterwards only if Save Log has removed it.
  sendCommand(main, IDM_SAVE_LOG);
  expect(!fileExists(logPath), "a folder without images leaves no log");
  exitProgram(program, main);
}

void findDuplicates(const Env& env) {
  const CaseFolder folder = env.prepare();
  const std::vector<uint8_t> image = imagegen::build(imageOf(europe));
  std::vector<uint8_t> lastByteDiffers = image;
  // Same length and same content up to the last byte, so a comparison of sizes or of a leading
  // part would wrongly report this file as a duplicate. The XOR with 0xFF is sure to change the
  // byte.
  lastByteDiffers.back() ^= 0xFF;
  writeBytes(joinPath(folder.bios, "first.bin"), image);
  writeBytes(joinPath(folder.bios, "second.bin"), image);
  writeBytes(joinPath(folder.bios, "third.bin"), lastByteDiffers);
  writeZeros(joinPath(folder.bios, "empty-a.bin"), 0);
  writeZeros(joinPath(folder.bios, "empty-b.bin"), 0);
  writeZeros(joinPath(folder.bios, "big-a.bin"),
             5 * 1024 * 1024);  // over the limit: never compared
  writeZeros(joinPath(folder.bios, "big-b.bin"), 5 * 1024 * 1024);
  writeNotBios(folder.bios, "notes.bin");
  // Pairs are kept as sets, so a lookup finds them whichever name comes first. The two pairs give
  // four expected boxes, because each is reported once from either side.
  const std::set<std::set<std::string>> identical = {{"first.bin", "second.bin"},
                                                     {"empty-a.bin", "empty-b.bin"}};
  // One box per ordered pair, in the order of a double loop over the folder search's order.
  std::vector<std::string> expected;
  const std::vector<std::string> order = discoveryOrder(folder.bios);
  for (const std::string& a : order)
    for (const std::string& b : order)
      if (a != b && identical.count({a, b}))
        expected.push_back("(" + a + ") is identical to (" + b + ")");

  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return;
  postCommand(main, IDM_FIND_DUPLICATES);
  std::vector<std::string> shownTexts;
  // The boxes come one after another, and the next waits until the present one is answered. A
  // missing box ends the loop, as waiting for the rest would just repeat the failure.
  for (size_t k = 0; k < expected.size(); ++k) {
    const Notice notice = answerNotice(program);
    if (!expect(notice.shown, "box " + std::to_string(k + 1) + " of Find Duplicates")) break;
    shownTexts.push_back(notice.text);
    expect(notice.owner == nullptr, "a Find Duplicates box has no owner");
  }
  // A surplus box would come after the last expected one, so the program gets time to show it
  // before the check.
  settle(main);
  expect(noNotice(program), "no more boxes than identical pairs");
  expectList(shownTexts, expected, "Find Duplicates");
  exitProgram(program, main);
}

void decompose(const Env& env) {
  const CaseFolder folder = env.prepare();
  writeSample(folder.bios, europe);
  writeSample(folder.bios, usa);
  writeSample(folder.bios, devkit);
  // Generated again and not read from disk; it equals the file that writeSample wrote, as the seed
  // is the same.
  const imagegen::Image image = imageOf(europe);
  const std::string out = joinPath(folder.root, europe.name);
  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return;

  // The extracted files, and nothing else, in a folder named after the image.
  const auto expectExtracted = [&](const std::string& when) {
    // Names found and names expected are collected separately and compared at the end, so a
    // surplus file is caught as well as a missing one. If the folder doesn't exist, the first set
    // stays empty and the comparison fails without an exception.
    std::set<std::string> names, expectedNames;
    if (folderExists(out))
      for (const auto& entry : std::filesystem::directory_iterator(out))
        names.insert(entry.path().filename().string());
    for (size_t k = 0; k < image.entries.size(); ++k) {
      const std::string& name = image.entries[k].name;
      // An entry of this name yields no file of its own, so it is neither expected in the folder
      // nor compared.
      if (name == "-") continue;
      expectedNames.insert(name);
      const std::string bytes = readText(joinPath(out, name));
      const std::vector<uint8_t> want = imagegen::expectedFile(image, k);
      // The size is tested first because std::equal reads as many bytes as want holds and would
      // run past a shorter file. The cast is needed where char is signed: a byte 0x80 would be
      // -128 there and not match 128.
      expect(bytes.size() == want.size() &&
                 std::equal(want.begin(), want.end(), bytes.begin(),
                            [](uint8_t w, char b) { return w == static_cast<uint8_t>(b); }),
             when + ": " + name + " holds the entry's data");
    }
    expect(names == expectedNames, when + ": the folder holds the extracted files only");
  };

  selectItemAndWait(main, europe.name);
  expectMenu(main, true, true, "an identified image is selected");
  expect(sendCommand(main, IDM_DECOMPOSE), "Decompose shows no box");
  expectExtracted("first Decompose");

  // A second run uses the same folder and writes the files again.
  DeleteFileA(joinPath(out, "RESET").c_str());
  // One extracted file is now missing and another has wrong content. expectExtracted passes again
  // only if the second run restores both.
  writeText(joinPath(out, "EXTINFO"), "changed");
  expect(sendCommand(main, IDM_DECOMPOSE), "a second Decompose shows no box");
  expectExtracted("second Decompose");

  // The current folder is back where it was: another image's folder lies beside the first.
  selectItemAndWait(main, usa.name);
  expect(sendCommand(main, IDM_DECOMPOSE), "Decompose of another image");
  expect(fileExists(joinPath(joinPath(folder.root, usa.name), "RESET")),
         "the next Decompose works from the same current folder");

  // Without the extractor beside corvane: Error 5.
  MoveFileA(joinPath(folder.root, "tarvex.exe").c_str(),
            joinPath(folder.root, "tarvex.away").c_str());
  // The image is selected while the extractor is away, which shows that its absence is noticed at
  // Decompose and not at the selection. devkit stays selected for the steps up to the link.
  selectItemAndWait(main, devkit.name);
  postCommand(main, IDM_DECOMPOSE);
  const Notice missing = answerNotice(program);
  expectText(missing.text, "Error 5: tarvex.exe not found!", "Decompose without tarvex.exe");
  expect(missing.owner == main, "the Error 5 box belongs to the main window");
  // The extractor has to be back before the next steps, or they would end in Error 5 and not in
  // the errors they are meant to test.
  MoveFileA(joinPath(folder.root, "tarvex.away").c_str(),
            joinPath(folder.root, "tarvex.exe").c_str());

  // A file where the folder should go: Error 9, and the file is left alone.
  const std::string devkitOut = joinPath(folder.root, devkit.name);
  const std::string inTheWay = std::string("Error 9: Cannot make folder ") + devkit.name +
                               "!\n\nA file or link of that name is in the way.";
  writeText(devkitOut, "mine");
  postCommand(main, IDM_DECOMPOSE);
  const Notice blocked = answerNotice(program);
  expectText(blocked.text, inTheWay, "Decompose onto a file of the folder's name");
  expect(blocked.owner == main, "the Error 9 box belongs to the main window");
  expectText(readText(devkitOut), "mine", "the user's file is untouched");

  // A link to another folder where the folder should go (Wine shows a Unix link as a reparse
  // point): Error 9, and nothing is written through it.
  const std::string elsewhere = joinPath(folder.root, "elsewhere");
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  // The name must be free before the link can take it, so the user's file of the step before is
  // deleted.
  DeleteFileA(devkitOut.c_str());
  // If the link can't be made, the failure is recorded and the steps that depend on it are left
  // out; the rest of the case still runs.
  if (expect(makeUnixLink(elsewhere, devkitOut), "a link of the folder's name is made")) {
    postCommand(main, IDM_DECOMPOSE);
    const Notice linked = answerNotice(program);
    expectText(linked.text, inTheWay, "Decompose onto a link of the folder's name");
    // The target was created empty just before, so a single file in it would mean that corvane
    // wrote through the link.
    expect(std::filesystem::is_empty(elsewhere), "nothing is written where the link leads");
    expect(folderExists(devkitOut), "the link is left as it was");
    expect(removeUnixTree(devkitOut), "the link is removed after the case");
  }

  // An image whose table is gone: the extractor fails, a box says so, and the folder this run
  // made and left empty is removed.
  const std::string usaOut = joinPath(folder.root, usa.name);
  std::error_code ignored;
  // An earlier step extracted usa into this folder. It has to go, so that the coming run makes the
  // folder itself and the check for its removal means something. The error code version is used so
  // that a failure does not throw.
  std::filesystem::remove_all(usaOut, ignored);
  selectItemAndWait(main, usa.name);
  // Overwritten after the selection on purpose. Selected in this state, the file would be refused
  // and Decompose BIOS greyed; this way the command is enabled but finds 8192 zero bytes.
  writeText(joinPath(folder.bios, usa.name), std::string(8192, '\0'));
  postCommand(main, IDM_DECOMPOSE);
  const Notice failed = answerNotice(program);
  expectText(failed.text,
             std::string("Error 7: ") + usa.name +
                 " could not be taken apart completely!\n\nNothing was extracted.",
             "Decompose of an image without a table");
  expect(failed.owner == main, "the Error 7 box belongs to the main window");
  expect(!folderExists(usaOut), "the empty folder of the failed run is removed");
  exitProgram(program, main);
}

// ---- the program file ----

std::string versionText(const std::vector<char>& info, const std::string& name) {
  char* text = nullptr;
  UINT size = 0;
  // The middle part is language and code page in hexadecimal: 0409 for U.S. English and 04b0 for
  // 1200, the same pair that the check of the translation entry expects.
  const std::string key = "\\StringFileInfo\\040904b0\\" + name;
  if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &size) || !text)
    return "<none>";
  return text;
}

#pragma pack(push, 2)
// Mirrors an entry of an icon group resource, which takes 14 bytes: four single bytes, two words,
// a DWORD and a word. With the usual alignment the struct would grow to 16, and from the second
// entry on the fields would be read from wrong places.
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The resources of corvane.exe as Windows reads them from the file: the version, the icon
// group, the picture and the menu's initial states.
void resources(const Env& env) {
  const std::string exe = dosPath(env.corvaneExe);
  // The size is 0 if the file has no version resource. The vector is then empty, and the check
  // below stops the case before anything reads from it.
  std::vector<char> info(GetFileVersionInfoSizeA(exe.c_str(), nullptr));
  if (!expect(!info.empty() && GetFileVersionInfoA(exe.c_str(), 0, info.size(), info.data()),
              "corvane.exe has a version resource"))
    return;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &size);
  if (expect(fixed != nullptr, "the version's fixed part")) {
    // The high word is the major and the low word the minor number, so 0x00010000 is 1.0; the
    // other DWORD holds the last two numbers, both 0.
    expect(fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0,
           "file version 1.0.0.0");
    expect(fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0,
           "product version 1.0.0.0");
    expect(fixed->dwFileFlags & VS_FF_PRERELEASE, "flagged as a pre-release");
    expect(fixed->dwFileOS == VOS__WINDOWS32, "for 32-bit Windows");
    expect(fixed->dwFileType == VFT_APP, "an application");
  }
  WORD* translation = nullptr;
  VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                 &size);
  // The value is a pair of words, language and code page, so at least 4 bytes must be there before
  // the second one is read. 1200 is written in decimal here and is the 04b0 of the text keys.
  expect(translation && size >= 4 && translation[0] == 0x0409 && translation[1] == 1200,
         "U.S. English with the Unicode code page");
  const std::pair<const char*, const char*> texts[] = {
      {"FileVersion", "1, 0, 0, 0"},       {"ProductVersion", "1, 0, 0, 0"},
      {"ProductName", "Corvane"},          {"InternalName", "Corvane"},
      {"OriginalFilename", "corvane.exe"},
  };
  for (const auto& [name, value] : texts) expectText(versionText(info, name), value, name);

  // Loading as a data file gives access to the resources without running code of the program.
  const HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!expect(module != nullptr, "corvane.exe loads as a data file")) return;
  // 14 is the resource type of an icon group, which lists the images but doesn't hold their
  // pixels.
  const HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(IDI_CORVANE), MAKEINTRESOURCEA(14));
  if (expect(group != nullptr, "icon group 115")) {
    // The group starts with three words, the third being the number of images; the entries follow
    // right after them, at header + 3.
    const auto* header = static_cast<const WORD*>(LockResource(LoadResource(module, group)));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 3);
    std::set<std::pair<int, int>> images;  // size, bits per pixel
    // The width is a single byte, so a stored 0 stands for 256.
    for (WORD k = 0; k < header[2]; ++k)
      images.insert({entries[k].width ? entries[k].width : 256, entries[k].bitCount});
    // The set ignores order and would hide a repeated image, so the count is tested as well.
    expect(header[2] == 4 &&
               images == std::set<std::pair<int, int>>{{16, 32}, {32, 24}, {48, 32}, {64, 32}},
           "the icon holds 16 x 16, 48 x 48 and 64 x 64 at 32 bits and 32 x 32 at 24 bits");
  }
  // 2 is the resource type of a bitmap. Its data begins directly with the info header, without the
  // file header of a .bmp file, so the pointer can be read as it is.
  const HRSRC bitmap = FindResourceA(module, MAKEINTRESOURCEA(IDB_PICTURE), MAKEINTRESOURCEA(2));
  if (expect(bitmap != nullptr, "bitmap 102")) {
    const auto* picture =
        static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, bitmap)));
    expect(picture->biWidth == 256 && picture->biHeight == 184 && picture->biBitCount == 8 &&
               picture->biClrUsed == 255,
           "the picture is 256 x 184 at 8 bits with 255 colours");
  }
  const HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(IDR_MENU));
  if (expect(menu != nullptr, "menu 104")) {
    expect(GetMenuState(menu, IDM_DECOMPOSE, MF_BYCOMMAND) & MF_GRAYED,
           "Decompose BIOS starts greyed");
    expect(!(GetMenuState(menu, IDM_SPLASH_DISABLE, MF_BYCOMMAND) & MF_CHECKED),
           "Splash Disable starts unchecked");
    for (int id :
         {IDM_SET_BIOS_DIR, IDM_FIND_DUPLICATES, IDM_EXIT, IDM_REFRESH, IDM_SAVE_LOG, IDM_ABOUT})
      expect(!(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED),
             "item " + std::to_string(id) + " starts enabled");
    // A menu that belongs to no window is not freed by one, so the case destroys it itself.
    DestroyMenu(menu);
  }
  // Comes last because the header, entries and picture pointers above lead into the loaded module
  // and are invalid after this.
  FreeLibrary(module);
}

// Ties the name given on the command line to a function that takes the Env and reports through
// expect, not through a return value.
struct Case {
  const char* name;
  void (*run)(const Env&);
};

// Both the lookup in main and the output of --list come from this table, so a new case can't be
// run or listed until it has a row here.
const Case cases[] = {
    {"first_start_cancel", firstStartCancel},
    {"first_start_choose_folder", firstStartChooseFolder},
    {"splash_disabled_start", splashDisabledStart},
    {"escape_and_close", escapeAndClose},
    {"list_and_selection", listAndSelection},
    {"unicode_names", unicodeNames},
    {"too_many_images", tooManyImages},
    {"set_bios_dir", setBiosDir},
    {"save_log", saveLog},
    {"find_duplicates", findDuplicates},
    {"decompose", decompose},
    {"resources", resources},
};

int pose(const Env& env, const std::string& images, const std::string& image) {
  const CaseFolder folder = env.prepare();
  // Copies the files directly in the folder and skips subfolders. corvane works on the copies, so
  // the caller's images stay unchanged.
  for (const auto& entry : std::filesystem::directory_iterator(dosPath(images)))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(),
                                 joinPath(folder.bios, entry.path().filename().string()));
  Program program;
  const HWND main = startMain(program, folder, folder.bios + "\\");
  if (!main) return 1;
  // The first field is Build. It is filled for an identified image, so an empty one means the
  // selection did not lead to a usable panel.
  if (!expect(selectItemAndWait(main, image) && !fields(main)[0].empty(), image + " is identified"))
    return 1;
  std::printf("ready\n");
  // Output to a pipe is buffered, and without the flush a waiting script might not see "ready"
  // until the program ends.
  std::fflush(stdout);
  const std::string done = joinPath(folder.root, "done");
  // Looks ten times a second for up to 600 rounds, about a minute. If the file never comes, the
  // program is closed all the same, so a forgotten run does not stay open.
  for (int k = 0; k < 600 && !fileExists(done); ++k) Sleep(100);
  exitProgram(program, main);
  return failures == 0 ? 0 : 1;
}

}  // namespace

// Runs a single case per process, so the failure count belongs to that case alone. The status is 0
// for a pass, 1 for a failed case or a missing display, and 2 for wrong arguments or an unknown
// name.
int main(int argc, char** argv) {
  // Handled before the other forms because it needs neither the programs nor a display.
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Case& c : cases) std::printf("%s\n", c.name);
    return 0;
  }
  if (argc == 7 && std::strcmp(argv[1], "--pose") == 0)
    return pose(Env{argv[2], argv[3], argv[4], "screenshot"}, argv[5], argv[6]);
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: gui_win32_driver <case> <corvane.exe> <tarvex.exe> <work folder>\n");
    return 2;
  }
  // Under Wine the windows need an X display; without one corvane.exe ends at once.
  if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr &&
      GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0) {
    std::fprintf(stderr, "gui_win32_driver: no X display; run the tests inside xvfb-run -a\n");
    return 1;
  }
  // The case name is the first argument but the last member of Env, hence the order of the
  // indices.
  const Env env{argv[2], argv[3], argv[4], argv[1]};
  for (const Case& c : cases) {
    if (env.caseName != c.name) continue;
    c.run(env);
    std::printf("%s: %s\n", c.name, failures == 0 ? "passed" : "FAILED");
    return failures == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "gui_win32_driver: no case named %s\n", argv[1]);
  return 2;
}
