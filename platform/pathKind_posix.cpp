// What is at a path, on POSIX: lstat, which does not follow a link.
#include <sys/stat.h>

#include <cerrno>

#include "platform/pathKind.h"

namespace platform {

PathKind pathKind(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathKind::Nothing : PathKind::Other;
  if (S_ISLNK(info.st_mode)) return PathKind::Link;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  if (S_ISREG(info.st_mode)) return PathKind::File;
  return PathKind::Other;
}

}  // namespace platform
