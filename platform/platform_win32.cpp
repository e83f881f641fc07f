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

namespace {

void releaseLock(FileLock& lock) {
  if (lock.handle == -1) return;
  const HANDLE mutex = reinterpret_cast<HANDLE>(lock.handle);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  lock.handle = -1;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept : handle(other.handle) { other.handle = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    releaseLock(*this);
    handle = other.handle;
    other.handle = -1;
  }
  return *this;
}

FileLock::~FileLock() { releaseLock(*this); }

FileLock lockFile(const std::string& path) {
  // A mutex named after the file's full path, letters in one case as the file system takes
  // them: nothing is made beside the file, and a holder that ends without letting go leaves
  // the mutex abandoned, which the next waiter then owns.
  std::string name = fullPath(path);
  for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a: a short name for any length of path
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char mutexName[64];
  std::snprintf(mutexName, sizeof mutexName, "Local\\corvane-save-%016llx",
                static_cast<unsigned long long>(hash));
  FileLock lock;
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName);
  if (mutex == nullptr) return lock;
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return lock;
  }
  lock.handle = reinterpret_cast<std::intptr_t>(mutex);
  return lock;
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
