// Opening and reading image files in pieces, for the parts of the analysis that must not hold
// whole images: fingerprints and byte-for-byte compares. Private to analysis/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens `path` for binary reading; null when it cannot be opened or is not a regular file.
FileHandle openImageFile(const std::string& path);

// Whether both files can be read and hold the same bytes, size included.
bool sameBytes(const std::string& pathA, const std::string& pathB);

// Bytes that start on a page boundary, left unfilled: the kernel copies a read into a buffer
// that starts elsewhere at a fraction of its speed on some processors.
struct PageAligned {
  static constexpr std::align_val_t page{4096};
  void operator()(uint8_t* p) const { ::operator delete[](p, page); }
};
using PageAlignedBytes = std::unique_ptr<uint8_t[], PageAligned>;
inline PageAlignedBytes newPageAligned(size_t size) {
  return PageAlignedBytes(static_cast<uint8_t*>(::operator new[](size, PageAligned::page)));
}
