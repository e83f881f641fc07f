// A lock between programs for saving one file (lock_posix.cpp, lock_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An exclusive lock between programs (and threads) for saving the file at `path`, held until
// the FileLock is destroyed: on POSIX the file lock of the file's folder, on Windows a mutex
// named after the file's full path; nothing is made beside the file. lockFile waits for
// another holder; the lock is not held (handle -1) when it cannot be had.
struct FileLock {
  std::intptr_t handle = -1;
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();
};
FileLock lockFile(const std::string& path);

}  // namespace platform
