// The walk uses std::filesystem so that one code serves POSIX and Windows. Folders are keyed
// by their identity: a folder reached twice (through a link, or named twice) is walked once,
// which also ends every link loop.
#include "tool/walk.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

struct Walker {
  bool recursive = false;
  std::set<std::string> foldersSeen;
  std::set<std::string> filesSeen;
  Walk walk;

  void fail(const fs::path& path, const std::error_code& error) {
    walk.errors.push_back({path.string(), error.message()});
  }

  // `named`: given on the command line (a folder there is always walked).
  void visit(const fs::path& path, bool named) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);  // follows links
    if (error) {
      // An entry of a folder that is not there to look at (a dangling link, a file removed since
      // the folder was listed; Wine says so of pipes and devices too) is nothing to report.
      if (!named && error == std::errc::no_such_file_or_directory) return;
      fail(path, error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
      return;
    }
    if (fs::is_directory(status)) {
      if (named || recursive) walkFolder(path);
      return;
    }
    if (!fs::is_regular_file(status)) return;  // devices, pipes, sockets: never opened
    const uintmax_t size = fs::file_size(path, error);
    if (error) {
      fail(path, error);
      return;
    }
    if (size > MAX_TOOL_IMAGE_SIZE) return;
    const std::string key = path.string();
    if (filesSeen.insert(key).second) walk.files.push_back({key, size});
  }

  void walkFolder(const fs::path& folder) {
    std::error_code error;
    const std::optional<std::string> identity = platform::folderIdentity(folder.string());
    if (identity && !foldersSeen.insert(*identity).second) return;
    fs::directory_iterator it(folder, error), end;
    if (error) {
      fail(folder, error);
      return;
    }
    std::vector<fs::path> entries;
    for (; it != end; it.increment(error)) entries.push_back(it->path());
    if (error) fail(folder, error);
    for (const fs::path& entry : entries) visit(entry, false);
  }
};

}  // namespace

bool pathOrder(const std::string& a, const std::string& b) { return fs::path(a) < fs::path(b); }

Walk findCandidates(const std::vector<std::string>& paths, bool recursive) {
  Walker walker;
  walker.recursive = recursive;
  for (const std::string& path : paths) walker.visit(fs::path(path), true);
  std::sort(walker.walk.files.begin(), walker.walk.files.end(),
            [](const Candidate& a, const Candidate& b) { return pathOrder(a.path, b.path); });
  return std::move(walker.walk);
}
