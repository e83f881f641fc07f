// The GUI test driver's toolbox (see driver.h).
#include "driver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "resource.h"
#include "testHook.h"

namespace gui {

// Works a separately running corvane.exe through window messages and reads back what its windows
// show. A case first has its folder built, then the program started in it; dialogs are then looked
// up among the process's visible top-level windows by polling until a deadline. Commands that may
// open a modal box are posted, since a sent message returns after its handler ends and the driver
// must stay free to answer the box. A failed check is printed and counted in the shared counter
// below, and the case carries on unless its caller acts on the result.
int failures = 0;

namespace {
// Set during static initialization, before main runs, so logged times count from the driver's
// start.
const DWORD startTicks = GetTickCount();
}

void step(const std::string& what) {
  // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to zero in
  // between.
  std::printf("[%6lu ms] %s\n", static_cast<unsigned long>(GetTickCount() - startTicks),
              what.c_str());
  // Flushed at once so that the last step is on record if the driver then hangs or is killed.
  std::fflush(stdout);
}

// Hands `ok` back so that a caller can stop early; nothing is thrown, and a failure otherwise
// leaves the case running.
bool expect(bool ok, const std::string& what) {
  if (!ok) {
    ++failures;
    std::printf("FAIL: %s\n", what.c_str());
    std::fflush(stdout);
  }
  return ok;
}

namespace {

// Texts with their line ends and blanks made visible, for failure messages.
std::string shown(const std::string& text) {
  // The added quotes make leading and trailing blanks visible. Carriage returns and line feeds are
  // spelled out; other characters, quotes and backslashes included, pass unchanged.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out + "\"";
}

std::string joined(const std::vector<std::string>& items) {
  std::string out = "[";
  // The separator goes before each item but the first: two items a and b give ["a", "b"], and an
  // empty list gives [].
  for (size_t k = 0; k < items.size(); ++k) out += (k ? ", " : "") + shown(items[k]);
  return out + "]";
}

// Converts to the ANSI code page, which the driver's std::string texts use. A failed conversion
// gives an empty string.
std::string narrow(const wchar_t* text) {
  // A length of -1 means null-terminated, and the size returned counts the terminator: "abc" gives
  // 4, hence a string of 3.
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  // The terminator is written too and lands on the string's own closing null. Size 1 is an empty
  // text with nothing to copy.
  if (size > 1) WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

bool expectText(const std::string& actual, const std::string& expected, const std::string& what) {
  return expect(actual == expected, what + ": got " + shown(actual) + ", want " + shown(expected));
}

bool expectList(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                const std::string& what) {
  return expect(actual == expected,
                what + ": got " + joined(actual) + ", want " + joined(expected));
}

// Paths that don't start with a slash come back unchanged, so converting a path twice does no
// harm.
std::string dosPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// A folder already ending in a backslash gets no second one: "Z:\" and "a" give "Z:\a". A trailing
// forward slash isn't recognized.
std::string joinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps line feeds from being expanded to CR LF; trunc drops what the file held
  // before. If the open fails, the write does nothing and the result is false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool writeText(const std::string& path, const std::string& text) {
  return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that can't be opened reads as an empty string, just like an empty file; use fileExists to
// tell them apart. Line ends are kept as stored.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool fileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
  // missing path would count as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// "Z:\a\b" as the Unix path "/a/b".
std::string unixPath(const std::string& path) {
  // Cuts off the drive letter and colon, so the path must be on Z:; both callers check the prefix
  // before they convert.
  std::string out = path.substr(2);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// Runs one of the system's own programs on paths of drive Z: and waits until `done`: Wine
// starts a Linux program like a Windows one, but its handle cannot be waited on.
bool runUnix(const std::string& program, const std::string& words,
             const std::function<bool()>& done) {
  // CreateProcessA wants a writable command line, hence the local copy. The program's name comes
  // first because it becomes the program's argument zero.
  std::string commandLine = program + " " + words;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(dosPath(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Success means that the effect was seen within waitUntil's default ten seconds; the program's
  // own exit status isn't known here.
  return waitUntil(done);
}

// True for files and folders alike, unlike fileExists and folderExists.
bool isThere(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool makeUnixLink(const std::string& target, const std::string& link) {
  // rfind with position 0 tests for a prefix. Other drives have no Unix path that unixPath could
  // derive by dropping two characters.
  if (target.rfind("Z:\\", 0) != 0 || link.rfind("Z:\\", 0) != 0) return false;
  return runUnix("/bin/ln", "-s \"" + unixPath(target) + "\" \"" + unixPath(link) + "\"",
                 [&] { return isThere(link); });
}

bool removeUnixTree(const std::string& path) {
  if (path.rfind("Z:\\", 0) != 0) return false;
  // The quotes keep a path with blanks as one argument. With -f a missing path is no error, and
  // the wait then ends on its first look.
  return runUnix("/bin/rm", "-rf \"" + unixPath(path) + "\"", [&] { return !isThere(path); });
}

std::vector<std::string> discoveryOrder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(joinPath(folder, "*.bin").c_str(), &found);
  // A folder without a match reports an invalid handle as well, so it yields an empty list.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // The pattern also matches folders named like "x.bin"; those are left out. The names aren't
    // sorted, as their order is the point of the result.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Rebuilds the case's folder from nothing, so settings and images of an earlier run can't leak in.
// Creating the folders and copying the programs throw on failure.
CaseFolder prepareCase(const std::string& workRoot, const std::string& name,
                       const std::string& corvaneExe, const std::string& tarvexExe) {
  CaseFolder folder;
  folder.root = joinPath(dosPath(workRoot), name);
  folder.bios = joinPath(folder.root, "bios");
  std::error_code failed;
  // With an error code remove_all reports failure instead of throwing, which lets the rm fallback
  // run. A folder that doesn't exist is no error.
  std::filesystem::remove_all(folder.root, failed);
  // What a Windows program cannot remove under Wine, a Unix link left by a failed run, goes
  // with the system's own rm.
  if (failed) removeUnixTree(folder.root);
  // Also creates the root, as the parent of "bios", so it has to precede the copies.
  std::filesystem::create_directories(folder.bios);
  std::filesystem::copy_file(dosPath(corvaneExe), joinPath(folder.root, "corvane.exe"));
  std::filesystem::copy_file(dosPath(tarvexExe), joinPath(folder.root, "tarvex.exe"));
  return folder;
}

void writeSettings(const CaseFolder& folder, bool splashDisabled, const std::string& biosDir) {
  // The key "screen" is "true" when the splash is disabled, not when it shows. The file is
  // replaced whole, so earlier keys are gone.
  writeText(joinPath(folder.root, "set.ini"), std::string("[corvane]\r\nscreen=") +
                                                  (splashDisabled ? "true" : "false") +
                                                  "\r\nbiosdir=" + biosDir + "\r\n");
}

std::string settingsValue(const CaseFolder& folder, const std::string& key) {
  char value[256] = "";
  // A missing file or key gives the empty default, and a value is cut at 255 characters. The full
  // path matters: Windows looks up a bare file name in its own directory.
  GetPrivateProfileStringA("corvane", key.c_str(), "", value, sizeof value,
                           joinPath(folder.root, "set.ini").c_str());
  return value;
}

// Owns both handles that start stored. A null process handle means that nothing was started, so
// there is nothing to end or close.
Program::~Program() {
  if (process.hProcess == nullptr) return;
  if (running()) {
    std::printf("driver: ending corvane.exe, which the case left running\n");
    TerminateProcess(process.hProcess, 99);
    // TerminateProcess returns before the process is gone; the wait gives it up to five seconds to
    // go.
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

bool Program::running() const {
  // A zero time-out only asks: WAIT_TIMEOUT means that the process hasn't ended yet.
  return process.hProcess != nullptr && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

int Program::waitForExit(DWORD milliseconds) {
  // A failed wait gives -1 too, just like a time-out.
  if (WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}

namespace {

// Under a bare X server no window manager answers Wine, which then waits two seconds each time
// a window of corvane closes. Wine's own frames for corvane.exe's windows (and only for it)
// avoid that; it draws captions and borders itself, as they look on Windows.
void useWineFrames() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\corvane.exe\\X11 Driver", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // The size is in bytes and includes the terminator: "N" and its null make 2.
  RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(key);
}

}  // namespace

bool start(Program& program, const CaseFolder& folder) {
  // Has to come before the process is created so that the setting is in place when its first
  // window opens. Failing to write it doesn't stop the start.
  useWineFrames();
  const std::string exe = joinPath(folder.root, "corvane.exe");
  std::string commandLine = "\"" + exe + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  step("starting " + exe);
  // The case's root becomes the current folder. The handles go into `program`, whose destructor
  // closes them.
  return expect(CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.root.c_str(), &startup, &program.process),
                "corvane.exe starts");
}

namespace {

// Passed by address through the callback's LPARAM: `pid` goes in as the filter, and the matching
// windows come out.
struct Search {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // "#32770" is the system's dialog class, which message boxes share, so one search serves them
  // all.
  if (pid == search->pid && IsWindowVisible(window) && className(window) == "#32770")
    search->found.push_back(window);
  return TRUE;
}

std::vector<HWND> dialogsOf(const Program& program) {
  Search search{program.process.dwProcessId, {}};
  EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Looks at least once, so 0 milliseconds means a single look without waiting for a later window.
// It also gives up once the program has ended, as no window can follow.
template <typename Match>
HWND waitForDialog(const Program& program, DWORD milliseconds, Match match) {
  // This sum may wrap, so the loop judges the signed difference. At tick 0xFFFFFFF0 a wait of 21
  // ms ends at 5; 5 minus 0xFFFFFFF0 is 21, still positive, where a plain comparison would end at
  // once.
  const DWORD until = GetTickCount() + milliseconds;
  do {
    for (HWND window : dialogsOf(program))
      if (match(window)) return window;
    Sleep(20);
  } while (static_cast<LONG>(until - GetTickCount()) > 0 && program.running());
  return nullptr;
}

BOOL CALLBACK collectChild(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

}  // namespace

HWND findDialog(const Program& program, const std::string& title, DWORD milliseconds) {
  const HWND found =
      waitForDialog(program, milliseconds, [&](HWND w) { return windowText(w) == title; });
  // A look with 0 milliseconds stays out of the log.
  if (milliseconds > 0) step((found ? "window shows: " : "no window: ") + title);
  return found;
}

HWND findSplash(const Program& program, DWORD milliseconds) {
  const HWND found = waitForDialog(program, milliseconds, [](HWND w) {
    // An empty title isn't enough, since another dialog may lack one too; the check box settles
    // it.
    return windowText(w).empty() && GetDlgItem(w, IDC_SPLASH_DISABLE) != nullptr;
  });
  if (milliseconds > 0) step(found ? "the splash shows" : "no splash");
  return found;
}

// Takes one look without waiting or logging.
HWND visibleDialog(const Program& program, const std::string& title) {
  for (HWND window : dialogsOf(program))
    if (windowText(window) == title) return window;
  return nullptr;
}

// Waits for the window to be destroyed; one that is merely hidden still counts as there.
bool waitGone(HWND window, DWORD milliseconds) {
  const DWORD until = GetTickCount() + milliseconds;
  while (IsWindow(window)) {
    if (static_cast<LONG>(until - GetTickCount()) <= 0) return false;
    Sleep(20);
  }
  return true;
}

std::string windowText(HWND window) {
  wchar_t text[1024] = L"";
  DWORD_PTR ignored = 0;
  // WM_GETTEXT is sent because GetWindowText doesn't fetch a control's text from another process.
  // The size counts characters with the terminator, so longer texts are cut at 1023. A hung
  // program, or a null window from a missing control, gives "<no answer>".
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof *text,
                           reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &ignored))
    return "<no answer>";
  return narrow(text);
}

std::string itemText(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }

std::string className(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

// EnumChildWindows descends into children of children, so nested controls are included.
std::vector<HWND> children(HWND window) {
  std::vector<HWND> found;
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND childWithText(HWND window, const std::string& cls, const std::string& text) {
  // The class is compared without case, the text exactly. Testing the class first spares the other
  // controls a message.
  for (HWND child : children(window))
    if (lstrcmpiA(className(child).c_str(), cls.c_str()) == 0 && windowText(child) == text)
      return child;
  return nullptr;
}

bool settle(HWND window) {
  // A posted message waits behind messages sent meanwhile; give the program the moment it
  // needs to take it from its queue before asking for an answer.
  Sleep(60);
  DWORD_PTR ignored = 0;
  // WM_NULL has no effect of its own; the answer shows that the thread is handling messages again.
  // A modal box answers too, because its own loop takes messages.
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored) != 0;
}

// The condition is tested before the deadline, so it gets at least one look, and a last one after
// the final sleep.
bool waitUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD until = GetTickCount() + milliseconds;
  while (!done()) {
    if (static_cast<LONG>(until - GetTickCount()) <= 0) return false;
    Sleep(20);
  }
  return true;
}

bool sendCommand(HWND window, int id, DWORD milliseconds) {
  step("command " + std::to_string(id));
  DWORD_PTR ignored = 0;
  // The answer comes when the handler ends. A modal box would hold it back until the time-out,
  // which then counts as a failure.
  return expect(SendMessageTimeoutA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_NORMAL,
                                    milliseconds, &ignored) != 0,
                "command " + std::to_string(id) + " ends without opening a window");
}

// Returns before the program has handled the command; wait for its effect, or call settle, before
// checking anything.
void postCommand(HWND window, int id) {
  step("command " + std::to_string(id) + " (posted)");
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

Notice answerNotice(const Program& program, DWORD milliseconds) {
  Notice notice;
  const HWND box = findDialog(program, "Notice!", milliseconds);
  // No box is not counted as a failure here; the caller has to look at `shown`.
  if (box == nullptr) return notice;
  notice.shown = true;
  // Owner and text must be read before OK, which destroys the box.
  notice.owner = GetWindow(box, GW_OWNER);
  // The box's message is its longest static text.
  for (HWND child : children(box)) {
    if (lstrcmpiA(className(child).c_str(), "Static") != 0) continue;
    const std::string text = windowText(child);
    if (text.size() > notice.text.size()) notice.text = text;
  }
  step("Notice! box: " + shown(notice.text));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  expect(waitGone(box), "the Notice! box closes on OK");
  return notice;
}

// Takes a single look, so after a posted command call settle first, or a box still on its way is
// missed.
bool noNotice(const Program& program) { return visibleDialog(program, "Notice!") == nullptr; }

HWND biosList(HWND main) { return GetDlgItem(main, IDC_BIOS_LIST); }

std::vector<std::string> listItems(HWND list) {
  std::vector<std::string> items;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT k = 0; k < count; ++k) {
    // Sent across processes, the item's text comes back in UTF-16 whatever the call.
    wchar_t text[512] = L"";
    // The system carries this message's text between processes, so a local buffer will do, unlike
    // for the tree's messages. The message passes no buffer size, so an item must stay below 512
    // characters.
    SendMessageW(list, LB_GETTEXT, k, reinterpret_cast<LPARAM>(text));
    items.push_back(narrow(text));
  }
  return items;
}

// Exact match with case; the first of equal names wins, and -1 means none.
int listIndex(HWND list, const std::string& name) {
  const std::vector<std::string> items = listItems(list);
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k] == name) return static_cast<int>(k);
  return -1;
}

namespace {

LPARAM selectInList(HWND main, const std::string& name) {
  const HWND list = biosList(main);
  const int index = listIndex(list, name);
  expect(index >= 0, "the list holds " + name);
  // LB_SETCURSEL doesn't notify the parent, so the callers send LBN_SELCHANGE themselves, with the
  // returned list handle as its LPARAM. For a missing name the index is -1, which clears the
  // selection.
  SendMessageA(list, LB_SETCURSEL, index, 0);
  return reinterpret_cast<LPARAM>(list);
}

}  // namespace

void selectItem(HWND main, const std::string& name) {
  step("select " + name + " (posted)");
  // selectInList runs while the arguments are evaluated, so the selection is in place before the
  // notification goes out.
  PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_BIOS_LIST, LBN_SELCHANGE),
               selectInList(main, name));
}

bool selectItemAndWait(HWND main, const std::string& name) {
  step("select " + name);
  DWORD_PTR ignored = 0;
  // A time-out returns false without counting as a failure; the caller must check it.
  return SendMessageTimeoutA(main, WM_COMMAND, MAKEWPARAM(IDC_BIOS_LIST, LBN_SELCHANGE),
                             selectInList(main, name), SMTO_NORMAL, 10000, &ignored) != 0;
}

void clickItem(HWND main, const std::string& name) {
  const HWND list = biosList(main);
  const int index = listIndex(list, name);
  expect(index >= 0, "the list holds " + name);
  SendMessageA(list, LB_SETTOPINDEX, index, 0);
  // Near its end the list can't scroll the item to the top, so the real top index is read back.
  const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
  const int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  // Aims at the middle of the row, 10 pixels from the left. For index 7, top 5 and height 16, y is
  // 2 * 16 + 8 = 40, inside the row from 32 to 47.
  const LPARAM at = MAKELPARAM(10, (index - top) * height + height / 2);
  PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(list, WM_LBUTTONUP, 0, at);
}

std::vector<std::string> fields(HWND main) {
  std::vector<std::string> texts;
  // Callers get the texts by position, so this order is part of the interface.
  for (int id : {IDC_BUILD, IDC_REGION, IDC_MACHINE, IDC_YEAR, IDC_MONTH, IDC_DAY, IDC_FILESIZE,
                 IDC_INTEGRITY})
    texts.push_back(itemText(main, id));
  return texts;
}

MenuState menuState(HWND main) {
  // Registering the same string gives the same message number in every process, which is how
  // driver and program agree on it.
  static const UINT message = RegisterWindowMessageA(CORVANE_MENU_STATE_MESSAGE);
  MenuState state;
  // Stays 0 without an answer, so both states then read as false; check `answered` to tell.
  DWORD_PTR bits = 0;
  state.answered = SendMessageTimeoutA(main, message, 0, 0, SMTO_NORMAL, 10000, &bits) != 0;
  state.decomposeEnabled = bits & CORVANE_MENU_DECOMPOSE_ENABLED;
  state.splashChecked = bits & CORVANE_MENU_SPLASH_CHECKED;
  expect(state.answered, "the main window answers the menu state");
  return state;
}

namespace {

// Memory in corvane's process, for the messages that carry pointers.
struct RemoteBuffer {
  // Borrowed from Program, which must outlive the buffer.
  HANDLE process;
  // An address in the other process, not to be dereferenced here; null if the allocation failed.
  char* at;
  RemoteBuffer(HANDLE p, size_t size)
      : process(p),
        at(static_cast<char*>(
            VirtualAllocEx(p, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
  ~RemoteBuffer() {
    // MEM_RELEASE frees the whole region and requires a size of 0.
    if (at) VirtualFreeEx(process, at, 0, MEM_RELEASE);
  }
};

std::string treeItemText(HWND tree, RemoteBuffer& remote, HTREEITEM item) {
  TVITEMW query = {};
  query.mask = TVIF_TEXT;
  query.hItem = item;
  // The buffer holds the query first and the text right behind it, 260 characters or 520 bytes.
  // The pointer is meant for the tree's process, which reads this struct by its own layout, so
  // both programs need the same pointer size.
  query.pszText = reinterpret_cast<LPWSTR>(remote.at + sizeof query);
  query.cchTextMax = 260;
  SIZE_T moved = 0;
  // TVM_GETITEMW passes a bare pointer that the system doesn't translate, so the query must be
  // copied over before the message is sent.
  WriteProcessMemory(remote.process, remote.at, &query, sizeof query, &moved);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.at), SMTO_NORMAL,
                      10000, &ignored);
  wchar_t text[261] = L"";
  ReadProcessMemory(remote.process, query.pszText, text, 260 * sizeof(wchar_t), &moved);
  text[260] = L'\0';
  return narrow(text);
}

// Opens `item` and returns its first child whose text `matches`, or null.
template <typename Match>
HTREEITEM openChild(HWND tree, RemoteBuffer& remote, HTREEITEM item, Match matches) {
  DWORD_PTR child = 0;
  // Expanding comes first because a tree that fills a branch on opening has no children to list
  // before that. The result left in `child` is replaced by the next call.
  SendMessageTimeoutW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item), SMTO_NORMAL,
                      10000, &child);
  SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item),
                      SMTO_NORMAL, 10000, &child);
  while (child != 0) {
    const HTREEITEM candidate = reinterpret_cast<HTREEITEM>(child);
    if (matches(treeItemText(tree, remote, candidate))) return candidate;
    // Item handles travel as plain values, so stepping through the siblings needs no remote
    // memory.
    SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(candidate),
                        SMTO_NORMAL, 10000, &child);
  }
  return nullptr;
}

// Picks `folder` ("X:\a\b") in the browser's tree the way a user opens it level by level:
// desktop, the computer, the drive, then each folder. (BFFM_SETSELECTION is no help under
// Wine: it compares item ids with bytes the shell leaves unset, so it misses at random.)
bool pickInTree(const Program& program, HWND browser, const std::string& folder) {
  const HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
  if (!expect(tree != nullptr, "the folder browser has its tree")) return false;
  RemoteBuffer remote(program.process.hProcess, 4096);
  DWORD_PTR root = 0;
  SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0, SMTO_NORMAL, 10000, &root);
  const std::string drive = folder.substr(0, 2);  // "Z:"
  HTREEITEM item =
      openChild(tree, remote, reinterpret_cast<HTREEITEM>(root),
                [](const std::string& t) { return t == "My Computer" || t == "Computer"; });
  if (item != nullptr)
    item = openChild(tree, remote, item, [&](const std::string& t) {
      // Accepts a label with the drive in brackets, such as "Data (Z:)", or the bare "Z:\".
      return t.find("(" + drive + ")") != std::string::npos ||
             lstrcmpiA(t.c_str(), (drive + "\\").c_str()) == 0;
    });
  // Skips "Z:\". For "Z:\a\b" the first pass takes "a" from 3 to 4, the second "b" from 5 to 6,
  // and `at` becomes 7, past the size of 6. For "Z:\" alone the drive itself gets picked.
  size_t at = 3;
  while (item != nullptr && at < folder.size()) {
    size_t end = folder.find('\\', at);
    if (end == std::string::npos) end = folder.size();
    const std::string name = folder.substr(at, end - at);
    at = end + 1;
    // A doubled backslash yields an empty name, which is no level of the tree.
    if (name.empty()) continue;
    item = openChild(tree, remote, item,
                     [&](const std::string& t) { return lstrcmpiA(t.c_str(), name.c_str()) == 0; });
  }
  if (!expect(item != nullptr, "the folder browser's tree leads to " + folder)) return false;
  DWORD_PTR ignored = 0;
  // Moving the caret selects the item, and the tree notifies its dialog, so that OK then returns
  // this folder.
  SendMessageTimeoutW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item), SMTO_NORMAL,
                      10000, &ignored);
  return true;
}

}  // namespace

Browser answerBrowser(const Program& program, const std::string& folder) {
  Browser seen;
  const HWND browser = findDialog(program, "Browse for Folder");
  if (browser == nullptr) return seen;
  seen.shown = true;
  seen.owner = GetWindow(browser, GW_OWNER);
  seen.instructed = childWithText(browser, "Static", "Select PS2 BIOS dir") != nullptr;
  // A folder that can't be reached is cancelled as well, so the browser doesn't stay open and
  // block the program; pickInTree has counted the failure by then.
  if (folder.empty() || !pickInTree(program, browser, folder))
    PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
  else
    PostMessageA(browser, WM_COMMAND, IDOK, 0);
  expect(waitGone(browser), "the folder browser closes");
  return seen;
}

}  // namespace gui
