// The OS layer on Windows: the profile functions, the wildcard search, the file and folder
// calls and process creation of KERNEL32, in their ANSI forms. The programs' manifest makes
// UTF-8 their ANSI code page, so any file name passes through these calls.
#include <windows.h>

#include <cstdio>
#include <utility>

#include "platform/platform.h"

namespace platform {

const char pathSeparator = '\\';
extern const size_t maxProfileValue = 255;
const char* const extractorName = "tarvex.exe";

namespace {

// The profile functions look for a relative name in the Windows folder; give them full paths.
std::string fullPath(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  if (length == 0 || length >= MAX_PATH) return path;
  return std::string(buffer, length);
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

std::string folderOf(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::string readProfileString(const std::string& iniPath, const std::string& section,
                              const std::string& key) {
  char buffer[maxProfileValue + 1] = "";
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                           fullPath(iniPath).c_str());
  return buffer;
}

bool writeProfileString(const std::string& iniPath, const std::string& section,
                        const std::string& key, const std::string& value) {
  if (!isSingleLine(section) || !isSingleLine(value)) return false;
  // Windows refuses to write a read-only file; Wine run as root would write it all the same.
  if (isReadOnlyFile(iniPath)) return false;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                    fullPath(iniPath).c_str()) != 0;
}

std::vector<std::string> findFiles(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
      names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string fileNameOf(const std::string& path) {
  // The search would take these as a pattern and report some other file.
  if (path.find_first_of("*?") != std::string::npos) return {};
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  return found.cFileName;
}

std::FILE* openRegularFile(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return nullptr;
  return std::fopen(path.c_str(), "rb");
}

bool fileExists(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), TRUE) != 0;
}

bool deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool createFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool removeEmptyFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }

bool isWritableFolder(const std::string& path) {
  if (!folderExists(path)) return false;
  // Attributes do not tell about access rights: try a file that goes away when closed.
  const std::string probe = path + "\\corvane-write-test.tmp";
  HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool setCurrentFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

std::string currentFolder() {
  char buffer[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(buffer, length);
}

std::string programPath() {
  char buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(buffer, length);
}

std::string dataFolder() { return folderOf(programPath()); }

std::string userDataFolder() { return {}; }

std::string dataFilePath(const std::string& name) {
  const std::string folder = dataFolder();
  return folder.empty() ? std::string() : folder + "\\" + name;
}

bool isReadOnlyFile(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

FileLock::FileLock(FileLock&& other) noexcept
    : handle(other.handle), lockPath(std::move(other.lockPath)) {
  other.handle = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    this->~FileLock();
    handle = other.handle;
    other.handle = -1;
    lockPath = std::move(other.lockPath);
  }
  return *this;
}

FileLock::~FileLock() {
  if (handle == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle));  // the file goes with its last handle
  handle = -1;
}

FileLock lockFile(const std::string& path) {
  FileLock lock;
  const std::string lockPath = path + ".lock";
  // Opened unshared, the file is the lock: another opener gets a sharing violation until it is
  // closed, and then a file still being deleted is refused for a moment.
  for (int refused = 0;;) {
    HANDLE file =
        CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      lock.handle = reinterpret_cast<std::intptr_t>(file);
      lock.lockPath = lockPath;
      return lock;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && ++refused > 500) return lock;  // a folder we may not write
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return lock;
    Sleep(5);
  }
}

std::optional<int> runAndWait(const std::string& folder, const std::string& program,
                              const std::string& args) {
  STARTUPINFOA startup;
  GetStartupInfoA(&startup);
  // The command line is the program's bare name and its words; the application name is the
  // copy in `folder`, so that Windows does not run a namesake beside corvane.exe instead.
  const std::string application = folder + "\\" + program;
  std::string commandLine = program + " " + args;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process))
    return std::nullopt;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace platform
