/*
 * Identifies a folder by the device and inode numbers stat gives, following links.
 */
#include <sys/stat.h>

#include "tool/folderIdentity.h"

std::optional<std::string> folderIdentity(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}
