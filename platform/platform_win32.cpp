// The OS layer on Windows: the profile functions, the wildcard search, the file and folder
// calls and process creation of KERNEL32, in their ANSI forms. The programs' manifest makes
// UTF-8 their ANSI code page, so any file name passes through these calls.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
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

namespace {

constexpr unsigned copyPiece = 1u << 20;

// Creates `path` for writing through the C runtime's own calls, so that its errno is set;
// fails when anything of that name exists.
int createNew(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// Copies up to `size` bytes of `in` from `offset` into `out`, then closes `out`. Nothing is
// buffered and each write is checked, so a full disk is seen even where closing a stream would
// not report it. Removes
// `path` again when that fails. 0 or the errno code.
int fillNew(int out, const std::string& path, std::FILE* in, uint64_t offset, uint64_t size,
            uint64_t& copied) {
  static std::vector<char> piece(copyPiece);
  int error = 0;
  if (_fseeki64(in, static_cast<long long>(offset), SEEK_SET) != 0) error = errno;
  while (error == 0 && copied < size) {
    const unsigned want = static_cast<unsigned>(std::min<uint64_t>(size - copied, copyPiece));
    const size_t got = std::fread(piece.data(), 1, want, in);
    if (got == 0) {
      if (std::ferror(in)) error = errno ? errno : EIO;
      break;
    }
    // WriteFile itself, since the C runtime's write does not always give a full disk's errno
    // (under Wine a write that fills the disk part way reads as EINVAL).
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(out));
    for (size_t put = 0; put < got && error == 0;) {
      DWORD done = 0;
      if (!WriteFile(handle, piece.data() + put, static_cast<DWORD>(got - put), &done, nullptr)) {
        const DWORD system = GetLastError();
        error = system == ERROR_ACCESS_DENIED                                   ? EACCES
                : system == ERROR_DISK_FULL || system == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                                : EIO;
      } else if (done == 0) {
        error = ENOSPC;
      }
      put += done;
    }
    if (error == 0) copied += got;
  }
  if (_close(out) != 0 && error == 0) error = errno;
  if (error != 0) DeleteFileA(path.c_str());
  return error;
}

// Whether `path` names the same file as the open `file`.
bool isSameFile(const std::string& path, std::FILE* file) {
  const HANDLE there = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (there == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const HANDLE open = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  const bool same = GetFileInformationByHandle(there, &a) && GetFileInformationByHandle(open, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(there);
  return same;
}

}  // namespace

int replaceFileWithCopy(const std::string& path, std::FILE* from, uint64_t offset, uint64_t size,
                        uint64_t& copied) {
  copied = 0;
  int out = createNew(path);
  if (out >= 0) return fillNew(out, path, from, offset, size, copied);
  if (errno != EEXIST) return errno;
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return ENOENT;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ELOOP;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EEXIST;
  if (isSameFile(path, from)) return EEXIST;
  if (attributes & FILE_ATTRIBUTE_READONLY) return EACCES;
  // The new bytes go to a file of their own, which then replaces the old one by name.
  std::string fresh;
  for (unsigned k = 0; out < 0; ++k) {
    if (k == 100) return EEXIST;
    fresh = path + ".tarvex-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(k);
    out = createNew(fresh);
    if (out < 0 && errno != EEXIST) return errno;
  }
  const int error = fillNew(out, fresh, from, offset, size, copied);
  if (error != 0) return error;
  if (!MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(fresh.c_str());
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EEXIST;
  }
  return 0;
}

bool renameNoReplace(const std::string& from, const std::string& to, std::string& reason) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the new name is taken.
  if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof text, nullptr);
  reason = text;
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return false;
}

std::optional<std::string> folderIdentity(const std::string& path) {
  // A folder opens only with backup semantics; nothing is read from it.
  HANDLE folder =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!known) return std::nullopt;
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

}  // namespace platform
