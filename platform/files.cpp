// Reading a file or stream whole, in the same way on every platform, over the platform's own
// opener of regular files.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

namespace {

bool readStream(std::FILE* stream, uint64_t limit, std::string& bytes, int& error) {
  char buffer[65536];
  while (bytes.size() < limit) {
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(sizeof buffer, limit - bytes.size()));
    const size_t got = std::fread(buffer, 1, want, stream);
    bytes.append(buffer, got);
    if (got < want) break;
  }
  if (std::ferror(stream)) {
    error = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

}  // namespace

bool readRegularFile(const std::string& path, uint64_t limit, std::string& bytes, int& error) {
  errno = 0;
  std::FILE* file = openRegularFile(path);
  if (!file) {
    error = errno != 0 ? errno : EINVAL;
    return false;
  }
  const bool read = readStream(file, limit, bytes, error);
  std::fclose(file);
  return read;
}

bool readListFile(const std::string& path, std::string& bytes, int& error) {
  if (path == "-") return readStream(stdin, UINT64_MAX, bytes, error);
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = errno != 0 ? errno : ENOENT;
    return false;
  }
  const bool read = readStream(file, UINT64_MAX, bytes, error);
  std::fclose(file);
  return read;
}

}  // namespace platform
