// The walk uses std::filesystem so that one code serves POSIX and Windows. Folders and files are
// keyed by their identity: a folder reached twice (through a link, or named twice) is walked
// once, which also ends every link loop; a file reached twice is one candidate.
#include "collection/candidates.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "collection/archives.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

struct Name {
  std::string path;
  bool link = false;
};

// errno-style, as the core reports reasons; a code of the system's own that has no errno
// counterpart becomes EIO.
int errnoOf(const std::error_code& error) {
  if (error.category() == std::generic_category()) return error.value();
  const std::error_condition condition = error.default_error_condition();
  return condition.category() == std::generic_category() ? condition.value() : EIO;
}

bool betterName(const Name& a, const Name& b) {
  if (a.link != b.link) return !a.link;
  return pathOrder(a.path, b.path);
}

struct Walker {
  bool recursive = false;
  std::set<std::string> foldersSeen;
  std::map<std::string, size_t> fileOf;  // identity -> index into names and sizes
  std::vector<std::vector<Name>> names;
  std::vector<uint64_t> sizes;
  Walk walk;

  void fail(const fs::path& path, const std::error_code& error) {
    walk.errors.push_back({path.string(), errnoOf(error)});
  }

  // `named`: given on the command line (a folder there is always walked). `entry`: the folder's
  // entry for it, which knows from the listing whether it is a link or a plain file.
  void visit(const fs::path& path, bool named, const fs::directory_entry* entry = nullptr) {
    std::error_code error;
    // A listing that says "regular file, no link" spares asking the system once more.
    const bool plainFile =
        entry && !entry->is_symlink(error) && !error && entry->is_regular_file(error) && !error;
    const fs::file_status status =
        plainFile ? fs::file_status(fs::file_type::regular) : fs::status(path, error);
    if (error) {
      // An entry of a folder that is not there to look at (a dangling link, a file removed since
      // the folder was listed; Wine says so of pipes and devices too) is nothing to report.
      if (!named && error == std::errc::no_such_file_or_directory) return;
      fail(path, error);
      return;
    }
    if (fs::is_directory(status)) {
      if (named || recursive) walkFolder(path);
      return;
    }
    const std::string key = path.string();
    if (!fs::is_regular_file(status)) {
      walk.skipped.push_back({key, SkipReason::NotRegularFile, 0});
      return;
    }
    const uintmax_t size = fs::file_size(path, error);
    if (error) {
      fail(path, error);
      return;
    }
    if (size > MAX_COLLECTION_FILE_SIZE && !hasArchiveName(key)) {  // members have their limit
      walk.skipped.push_back({key, SkipReason::TooLarge, size});
      return;
    }
    const bool link = !plainFile && fs::is_symlink(fs::symlink_status(path, error));
    // The identity of any file, folder or not; without one the path stands for the file.
    const std::optional<std::string> identity = platform::folderIdentity(key);
    const auto [at, added] = fileOf.emplace(identity ? "=" + *identity : "/" + key, names.size());
    if (added) {
      names.emplace_back();
      sizes.push_back(size);
    }
    names[at->second].push_back({key, link});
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
    std::vector<fs::directory_entry> entries;
    for (; it != end; it.increment(error)) entries.push_back(*it);
    if (error) fail(folder, error);
    for (const fs::directory_entry& entry : entries) visit(entry.path(), false, &entry);
  }

  Candidate candidateOf(std::vector<Name>& all, uint64_t size) const {
    if (all.size() == 1) return {all.front().path, size, all.front().link, {}};
    std::sort(all.begin(), all.end(), betterName);
    Candidate file{all.front().path, size, all.front().link, {}};
    const fs::path normal = fs::path(file.path).lexically_normal();
    std::set<fs::path> seen = {normal};
    for (const Name& name : all)
      if (!name.link && seen.insert(fs::path(name.path).lexically_normal()).second)
        file.hardLinks.push_back(name.path);
    return file;
  }
};

}  // namespace

bool pathOrder(const std::string& a, const std::string& b) {
  // As std::filesystem::path orders them, element by element, without building paths (a sort
  // of thousands compares often): a separator, or a run of them, sorts before any other byte.
  auto isSeparator = [](char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
  };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool sa = isSeparator(a[i]), sb = isSeparator(b[j]);
    if (sa && sb) {
      while (i < a.size() && isSeparator(a[i])) ++i;
      while (j < b.size() && isSeparator(b[j])) ++j;
      continue;
    }
    if (sa != sb) return sa;
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i, ++j;
  }
  return i == a.size() && j < b.size();
}

Walk findCandidates(const std::vector<std::string>& paths, bool recursive) {
  Walker walker;
  walker.recursive = recursive;
  for (const std::string& path : paths) walker.visit(fs::path(path), true);
  for (size_t k = 0; k < walker.names.size(); ++k)
    walker.walk.files.push_back(walker.candidateOf(walker.names[k], walker.sizes[k]));
  std::sort(walker.walk.files.begin(), walker.walk.files.end(),
            [](const Candidate& a, const Candidate& b) { return pathOrder(a.path, b.path); });
  openArchives(walker.walk);
  return std::move(walker.walk);
}
