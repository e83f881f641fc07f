// Opening and reading image files in pieces, for the parts of the analysis that must not hold
// whole images: fingerprints and byte-for-byte compares. Private to analysis/.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens `path` for binary reading; null when it cannot be opened or is not a regular file.
FileHandle openImageFile(const std::string& path);

// Whether both files can be read and hold the same bytes, size included.
bool sameBytes(const std::string& pathA, const std::string& pathB);
