// One read of a file, piece by piece: the three hashes, the directory table and the first
// version record, found together, so that no byte is read twice and memory stays at one piece.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tool/hashes.h"

struct TableEntry {
  std::string name;  // up to 10 characters
  uint16_t extInfoSize = 0;
  uint32_t fileSize = 0;
  uint32_t fileOffset = 0;  // by the extractor's rule
};

struct FileScan {
  bool read = false;  // false: `error` says why
  std::string error;
  uint64_t size = 0;                  // bytes read
  bool image = false;                 // a table or a version record was found
  platform::ImageHashes hashes;       // only for images
  std::optional<std::string> romver;  // the 14 record characters
  std::optional<uint32_t> tableOffset;
  std::vector<TableEntry> entries;
};

// Largest table the extractor holds; the tool reads no more.
constexpr size_t MAX_TABLE_ENTRIES = 200;

// Reads the file at `path` once in pieces of `piece.size()` bytes (a multiple of 16).
FileScan scanFile(const std::string& path, std::vector<uint8_t>& piece);
