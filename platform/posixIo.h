// Small POSIX helpers shared by the platform's own files; private to platform/.
#pragma once

#include <cstddef>
#include <string>

namespace platform::posix {

// The folder part of `path`: "/" for a file at the root, empty for a bare name.
std::string folderOf(const std::string& path);

// A descriptor of the regular file at `path` for reading, or -1: errno says why the open
// failed, and is left alone for anything but a regular file.
int openRegular(const std::string& path);

// Writes all `size` bytes, going on after interruptions; false on any failure.
bool writeAll(int fd, const char* data, size_t size);

}  // namespace platform::posix
