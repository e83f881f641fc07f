// The OS layer on Linux and macOS: POSIX calls. Profile files are read and written whole
// around the text functions of profileText.h.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/platform.h"
#include "platform/profileText.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

extern char** environ;

namespace platform {

const char pathSeparator = '/';
// No buffer of the system limits a value: a path as long as the system takes reads back whole.
extern const size_t maxProfileValue = PATH_MAX - 1;
const char* const extractorName = "tarvex";

namespace {

// ---- small helpers ----

std::string folderOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return {};
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

bool statOf(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

// A descriptor of the regular file at `path` for reading, or -1: errno says why the open
// failed, and is left alone for anything but a regular file. Without O_NONBLOCK, opening a pipe
// waits for a writer; the check is made on what was opened, so nothing can be swapped in between.
int openRegular(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Anything but a regular file (a pipe, a device) is not missing, and not read either.
bool readWhole(const std::string& path, std::string& content, bool& missing) {
  missing = false;
  content.clear();
  errno = 0;
  const int fd = openRegular(path);
  if (fd < 0) {
    missing = errno == ENOENT;
    return false;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool hasWriteBit(const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool writeReplacing(const std::string& path, const std::string& content) {
  // Write beside the file and rename over it, so a failed write leaves the old file whole.
  std::string target = path;
  char resolved[PATH_MAX];
  struct stat link;
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      ::realpath(path.c_str(), resolved) != nullptr)
    target = resolved;
  mode_t mode = 0644;
  struct stat old;
  if (statOf(target, old)) {
    // The rename would replace a file its owner made read-only: refuse, as Windows does.
    if (isReadOnlyFile(target)) return false;
    mode = old.st_mode & 07777;
  }
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const bool written = writeAll(fd, content.data(), content.size()) && ::fchmod(fd, mode) == 0;
  if (::close(fd) != 0 || !written || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string readProfileString(const std::string& iniPath, const std::string& section,
                              const std::string& key) {
  std::string content;
  bool missing;
  if (!readWhole(iniPath, content, missing)) return {};
  std::string value = readProfileText(content, section, key);
  if (value.size() > maxProfileValue) value.resize(maxProfileValue);
  return value;
}

bool writeProfileString(const std::string& iniPath, const std::string& section,
                        const std::string& key, const std::string& value) {
  if (!isSingleLine(section) || !isSingleLine(value)) return false;
  std::string content;
  bool missing;
  if (!readWhole(iniPath, content, missing) && !missing) return false;
  const std::optional<std::string> changed = writeProfileText(content, section, key, value);
  return changed && writeReplacing(iniPath, *changed);
}

std::vector<std::string> findFiles(const std::string& pattern) {
  std::vector<std::string> names;
  const size_t cut = pattern.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
  const std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // Letters in either case, as the Windows search matches them.
    if (name == "." || name == ".." ||
        ::fnmatch(namePattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) != 0)
      continue;
    struct stat info;
    const std::string path = folder.back() == '/' ? folder + name : folder + "/" + name;
    if (statOf(path, info) && S_ISREG(info.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  // Directory order differs between runs and file systems; byte order does not.
  std::sort(names.begin(), names.end());
  return names;
}

std::string fileNameOf(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return {};
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::FILE* openRegularFile(const std::string& path) {
  const int fd = openRegular(path);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

bool fileExists(const std::string& path) {
  struct stat info;
  return statOf(path, info) && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat info;
  return statOf(path, info) && S_ISDIR(info.st_mode);
}

bool copyFileNoOverwrite(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info;
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return false;
  }
  const mode_t mode = info.st_mode & 0777;
  // O_EXCL: an existing file of that name, or a link there, is never written through.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (!writeAll(out, buffer, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  // The umask may have taken bits away; the copy keeps the source's, run permission included.
  ok = ::fchmod(out, mode) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (!ok) ::unlink(to.c_str());  // ours: O_EXCL made it
  return ok;
}

bool deleteFile(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool createFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool removeEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool isWritableFolder(const std::string& path) {
  if (!folderExists(path)) return false;
  // Permission bits do not tell the whole story (root, read-only mounts): try a file.
  std::string probe = path + "/.corvane-write-test-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool setCurrentFolder(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string currentFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string programPath() {
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> raw(size + 1, '\0');
  if (_NSGetExecutablePath(raw.data(), &size) != 0) return {};
  char resolved[PATH_MAX];
  return ::realpath(raw.data(), resolved) ? std::string(resolved) : std::string(raw.data());
#else
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
#endif
}

std::string userDataFolder() {
  std::string base;
#ifdef __APPLE__
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    base = std::string(home) + "/Library/Application Support";
#else
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    base = config;
  else if (const char* home = std::getenv("HOME"); home && *home == '/')
    base = std::string(home) + "/.config";
#endif
  if (base.empty()) return {};
  const std::string folder = base + "/corvane";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return !error && folderExists(folder) ? folder : std::string();
}

std::string dataFolder() {
#ifdef CORVANE_PACKAGED  // installed in a system folder: the settings are the user's, root's too
  return userDataFolder();
#endif
  const std::string beside = folderOf(programPath());
  if (beside.empty() || isWritableFolder(beside)) return beside;
  const std::string user = userDataFolder();
  return user.empty() ? beside : user;
}

std::string dataFilePath(const std::string& name) {
#ifdef CORVANE_PACKAGED  // installed in a system folder: nothing beside the program is corvane's
  const std::string user = userDataFolder();
  return user.empty() ? std::string() : user + "/" + name;
#else
  const std::string beside = folderOf(programPath());
  if (beside.empty()) return {};
  const std::string there = beside + "/" + name;
  struct stat info;
  if (::lstat(there.c_str(), &info) == 0 || isWritableFolder(beside)) return there;
  const std::string user = userDataFolder();
  return user.empty() ? there : user + "/" + name;
#endif
}

bool isReadOnlyFile(const std::string& path) {
  struct stat info;
  return statOf(path, info) && !S_ISDIR(info.st_mode) &&
         (!hasWriteBit(info) || ::access(path.c_str(), W_OK) != 0);
}

namespace {

void releaseLock(FileLock& lock) {
  if (lock.handle < 0) return;
  ::close(static_cast<int>(lock.handle));  // lets go of the lock
  lock.handle = -1;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept : handle(std::exchange(other.handle, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    releaseLock(*this);
    handle = std::exchange(other.handle, -1);
  }
  return *this;
}

FileLock::~FileLock() { releaseLock(*this); }

FileLock lockFile(const std::string& path) {
  // The lock is on the file's folder, opened for this lock alone: no file is made beside the
  // one saved (a file of the user's could carry any name), and the system lets go of it when
  // the program ends, however it ends.
  FileLock lock;
  const std::string folder = folderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lock;
  int locked;
  do locked = ::flock(fd, LOCK_EX);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    ::close(fd);
    return lock;
  }
  lock.handle = fd;
  return lock;
}

std::optional<int> runAndWait(const std::string& folder, const std::string& program,
                              const std::string& args) {
  const std::string file = "./" + program;
  std::vector<std::string> words{file};
  for (size_t start = 0; start < args.size();) {
    const size_t end = std::min(args.find(' ', start), args.size());
    if (end > start) words.push_back(args.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The child starts in `folder`, where "./program" names the copy there; a failed change of
  // folder or a failed exec means not started.
  pid_t child = 0;
#if CORVANE_HAVE_SPAWN_CHDIR
  // posix_spawn reports both failures as its result.
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  int error = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (error == 0)
    error = ::posix_spawn(&child, file.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::nullopt;
#else
  // Systems without a change of folder in posix_spawn: fork, chdir and exec, the child
  // reporting a failure through a pipe that exec closes. Between fork and exec only
  // async-signal-safe calls are made (the Qt shell has other threads).
  int report[2];
  if (::pipe(report) != 0) return std::nullopt;
  ::fcntl(report[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
  child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) == 0) ::execv(file.c_str(), argv.data());
    const int error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t got = 0;
  if (child > 0) {
    do got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
  }
  ::close(report[0]);
  if (child < 0) return std::nullopt;
  if (got != 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
  }
#endif
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

// One piece of a copy through memory: large enough that the calls cost nothing beside the
// bytes, small enough that the extractor's memory stays flat.
constexpr size_t copyPiece = 1 << 20;

// Copies up to `size` bytes of `in` from `offset` into `out` at its current end; the kernel's
// copy where it has one, else reads and writes. 0 or the errno code.
int copyRange(int in, int out, uint64_t offset, uint64_t size, uint64_t& copied) {
  copied = 0;
  off_t at = static_cast<off_t>(offset);
#ifdef __linux__
  while (copied < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - copied, 1u << 30));
    const ssize_t done = ::copy_file_range(in, &at, out, nullptr, want, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && copied == 0 &&
        (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
         errno == EPERM))
      break;  // not on these file systems: copy through memory instead
    if (done < 0) return errno;
    if (done == 0) return 0;  // the end of `in`
    copied += static_cast<uint64_t>(done);
  }
  if (copied == size) return 0;
#endif
  static std::vector<char> piece(copyPiece);
  while (copied < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - copied, copyPiece));
    const ssize_t got = ::pread(in, piece.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t put = 0; put < got;) {
      const ssize_t done = ::write(out, piece.data() + put, static_cast<size_t>(got - put));
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return errno;
      put += done;
    }
    at += got;
    copied += static_cast<uint64_t>(got);
  }
  return 0;
}

// Creates `path` for writing; fails when anything of that name exists, a link included.
int createNew(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Fills the new file `out` (named `path`) and closes it; removes it again when that fails.
int fillNew(int out, const std::string& path, int in, uint64_t offset, uint64_t size,
            uint64_t& copied) {
  int error = copyRange(in, out, offset, size, copied);
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

}  // namespace

int replaceFileWithCopy(const std::string& path, std::FILE* from, uint64_t offset, uint64_t size,
                        uint64_t& copied) {
  copied = 0;
  const int in = ::fileno(from);
  // A first extraction finds no file of that name: one call creates it, no status is needed.
  int out = createNew(path);
  if (out >= 0) return fillNew(out, path, in, offset, size, copied);
  if (errno != EEXIST) return errno;
  struct stat there, image;
  if (::lstat(path.c_str(), &there) != 0) return errno;
  if (S_ISDIR(there.st_mode)) return EISDIR;
  if (S_ISLNK(there.st_mode)) return ELOOP;
  if (!S_ISREG(there.st_mode)) return EEXIST;
  if (::fstat(in, &image) != 0) return errno;
  if (there.st_dev == image.st_dev && there.st_ino == image.st_ino) return EEXIST;
  if (::access(path.c_str(), W_OK) != 0) return errno;
  // The new bytes go to a file of their own, which then takes the name: whatever stands there
  // meanwhile (even a link swapped in) is replaced, never written through.
  std::string fresh;
  for (unsigned k = 0; out < 0; ++k) {
    if (k == 100) return EEXIST;
    fresh = path + ".tarvex-" + std::to_string(::getpid()) + "-" + std::to_string(k);
    out = createNew(fresh);
    if (out < 0 && errno != EEXIST) return errno;
  }
  const int error = fillNew(out, fresh, in, offset, size, copied);
  if (error != 0) return error;
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(fresh.c_str());
    return renameError;
  }
  return 0;
}

bool renameNoReplace(const std::string& from, const std::string& to, std::string& reason) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    reason = std::strerror(errno);
    return false;
  }
#endif
  // Where the file system cannot rename without replacing: a new link fails when the name is
  // taken, and only then is the old name removed.
  if (::link(from.c_str(), to.c_str()) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (::unlink(from.c_str()) != 0) {
    reason = std::strerror(errno);
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> folderIdentity(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace platform
