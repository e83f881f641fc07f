// The GUI test driver's toolbox: starts corvane.exe in a prepared folder and works its windows
// from this process with window messages, the way a user would, then reads back what shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui {

// Failures of the running case; each is printed with the reason at once.
extern int failures;
bool expect(bool ok, const std::string& what);
// A line of the case's log, with the time since the driver started.
void step(const std::string& what);
bool expectList(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                const std::string& what);
bool expectText(const std::string& actual, const std::string& expected, const std::string& what);

// "/a/b" as Wine's drive Z: sees it ("Z:\a\b"); Windows paths are kept.
std::string dosPath(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Makes `link`, a path of drive Z:, a Unix symbolic link to the folder `target` (also on Z:),
// with the system's own ln: Windows programs under Wine cannot make one themselves. False when
// no link appears.
bool makeUnixLink(const std::string& target, const std::string& link);
// Removes `path` on drive Z: and all under it, links included, with the system's own rm:
// Windows programs under Wine cannot remove a Unix link to a folder.
bool removeUnixTree(const std::string& path);
// Names in `folder` matching "*.bin", in the order the platform's search returns them.
std::vector<std::string> discoveryOrder(const std::string& folder);

// The folder of one case: a fresh copy of corvane.exe and tarvex.exe and a folder of images.
struct CaseFolder {
  std::string root;  // holds the programs; corvane's current folder and its set.ini and log
  std::string bios;  // the images, "root\bios"
};
CaseFolder prepareCase(const std::string& workRoot, const std::string& name,
                       const std::string& corvaneExe, const std::string& tarvexExe);
// A set.ini beside corvane.exe.
void writeSettings(const CaseFolder& folder, bool splashDisabled, const std::string& biosDir);
std::string settingsValue(const CaseFolder& folder, const std::string& key);

// One run of corvane.exe; ended by force if a case leaves it running.
struct Program {
  PROCESS_INFORMATION process = {};
  ~Program();
  bool running() const;
  // Waits for the end of the program; its exit status, or -1 on time-out.
  int waitForExit(DWORD milliseconds = 15000);
};
bool start(Program& program, const CaseFolder& folder);

// Top-level windows of the program. A dialog is found by its title; the splash, which has
// none, by its check box.
HWND findDialog(const Program& program, const std::string& title, DWORD milliseconds = 15000);
HWND findSplash(const Program& program, DWORD milliseconds = 15000);
HWND visibleDialog(const Program& program, const std::string& title);  // now, or null
bool waitGone(HWND window, DWORD milliseconds = 15000);

std::string windowText(HWND window);
std::string itemText(HWND dialog, int id);
std::string className(HWND window);
std::vector<HWND> children(HWND window);
// The child of class `cls` whose text is `text`, or null.
HWND childWithText(HWND window, const std::string& cls, const std::string& text);

// Lets the program finish what it was sent or posted: posted messages are taken first, then a
// sent message returns once the program reads its queue again.
bool settle(HWND window);
// Polls `done` until it holds; false after `milliseconds`.
bool waitUntil(const std::function<bool()>& done, DWORD milliseconds = 10000);
// Sends a command that opens no modal window and waits for its end.
bool sendCommand(HWND window, int id, DWORD milliseconds = 60000);
void postCommand(HWND window, int id);

// A "Notice!" box: waits for it, reads its text and owner, answers OK and waits until it goes.
struct Notice {
  bool shown = false;
  std::string text;
  HWND owner = nullptr;
};
Notice answerNotice(const Program& program, DWORD milliseconds = 15000);
bool noNotice(const Program& program);

// The main window's list and fields.
HWND biosList(HWND main);
std::vector<std::string> listItems(HWND list);
int listIndex(HWND list, const std::string& name);
// Selects the item as the list does it for the user and tells the main window. Posted, so
// that a box it opens does not block the driver; or sent, returning once the selection is
// shown, when no box is expected (false if one blocks it).
void selectItem(HWND main, const std::string& name);
bool selectItemAndWait(HWND main, const std::string& name);
// Clicks the item with the mouse.
void clickItem(HWND main, const std::string& name);
std::vector<std::string> fields(HWND main);  // 1003, 1004, 1008, 1005, 1006, 1007, 1009, 1010

// Menu states through the test hook of corvane.exe.
struct MenuState {
  bool answered = false;
  bool decomposeEnabled = false;
  bool splashChecked = false;
};
MenuState menuState(HWND main);

// The folder browser: chooses `folder` (a Windows path) and OK, or Cancel when it is empty.
struct Browser {
  bool shown = false;
  HWND owner = nullptr;
  bool instructed = false;  // shows "Select PS2 BIOS dir"
};
Browser answerBrowser(const Program& program, const std::string& folder);

}  // namespace gui
