// The save lock on Linux and macOS: flock on the file's folder.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/lock.h"
#include "platform/posixIo.h"

namespace platform {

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
  const std::string folder = posix::folderOf(path);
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

}  // namespace platform
