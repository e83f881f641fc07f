// Helpers of the hostile-input tests of the core: files written and read through the C library
// with 8-bit names (so a name outside ASCII means the same to the test as to the code under
// test, the ANSI code page on Windows), snapshots of folders, and the shared fixtures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "coreFixtures.h"
#include "imagegen.h"
#include "testFiles.h"

namespace hostile {

using fixtures::builtExtractor;
using fixtures::extractable;
using fixtures::InFolder;
using fixtures::join;
using fixtures::onWindows;

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

inline void writeText(const std::string& path, const std::string& text) {
  writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The bytes of the file at `path`; none when it cannot be opened.
inline std::optional<std::vector<uint8_t>> readBytes(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t piece[65536];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;)
    bytes.insert(bytes.end(), piece, piece + got);
  std::fclose(file);
  return bytes;
}

using testfiles::snapshot;

}  // namespace hostile
