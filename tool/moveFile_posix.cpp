#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tool/moveFile.h"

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
