// The running program on Linux and macOS: its path, its data folders and the extractor it
// starts (posix_spawn, or fork and exec where a spawn cannot change folder).
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/folders.h"
#include "platform/posixIo.h"
#include "platform/process.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

extern char** environ;

namespace platform {

const char* const extractorName = "tarvex";

namespace {

#ifdef CORVANE_PACKAGED
// Installed in a system folder: the settings are the user's, root's too, and nothing beside
// the program is corvane's.
constexpr bool packaged = true;
#else
constexpr bool packaged = false;
#endif

#ifdef __APPLE__
std::string executablePath() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> raw(size + 1, '\0');
  if (_NSGetExecutablePath(raw.data(), &size) != 0) return {};
  char resolved[PATH_MAX];
  return ::realpath(raw.data(), resolved) ? std::string(resolved) : std::string(raw.data());
}

// The folder the user's configuration folders live in.
std::string configBase() {
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? std::string(home) + "/Library/Application Support" : std::string();
}
#else
std::string executablePath() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string configBase() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') return config;
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? std::string(home) + "/.config" : std::string();
}
#endif

#if CORVANE_HAVE_SPAWN_CHDIR
// Starts `file` in `folder`; posix_spawn reports a failed change of folder or exec as its
// result.
bool spawnInFolder(const std::string& folder, const std::string& file, char* const argv[],
                   pid_t& child) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  int error = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (error == 0) error = ::posix_spawn(&child, file.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  return error == 0;
}
#else
// Systems without a change of folder in posix_spawn: fork, chdir and exec, the child
// reporting a failure through a pipe that exec closes. Between fork and exec only
// async-signal-safe calls are made (the Qt shell has other threads).
bool spawnInFolder(const std::string& folder, const std::string& file, char* const argv[],
                   pid_t& child) {
  int report[2];
  if (::pipe(report) != 0) return false;
  ::fcntl(report[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(report[1], F_SETFD, FD_CLOEXEC);
  child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) == 0) ::execv(file.c_str(), argv);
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
  if (child < 0) return false;
  if (got != 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  return true;
}
#endif

}  // namespace

std::string programPath() { return executablePath(); }

std::string userDataFolder() {
  const std::string base = configBase();
  if (base.empty()) return {};
  const std::string folder = base + "/corvane";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return !error && folderExists(folder) ? folder : std::string();
}

std::string dataFolder() {
  if (packaged) return userDataFolder();
  const std::string beside = posix::folderOf(programPath());
  if (beside.empty() || isWritableFolder(beside)) return beside;
  const std::string user = userDataFolder();
  return user.empty() ? beside : user;
}

std::string dataFilePath(const std::string& name) {
  if (packaged) {
    const std::string user = userDataFolder();
    return user.empty() ? std::string() : user + "/" + name;
  }
  const std::string beside = posix::folderOf(programPath());
  if (beside.empty()) return {};
  const std::string there = beside + "/" + name;
  struct stat info;
  if (::lstat(there.c_str(), &info) == 0 || isWritableFolder(beside)) return there;
  const std::string user = userDataFolder();
  return user.empty() ? there : user + "/" + name;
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
  if (!spawnInFolder(folder, file, argv.data(), child)) return std::nullopt;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace platform
