// What the tool needs of the known-dump facts: the table with any extra lists, the verdict of
// one image, the structure check and the names of record letters. Stands in for the analysis
// layer's known-dump module until that is merged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/imageScan.h"

struct KnownDump {
  std::string sha1, md5, crc32;  // lower-case hex; sha1 and crc32 may be empty
  uint64_t size = 0;
  std::string name, romver;
  std::vector<std::string> models;
  std::string kind;
};

struct KnownTable {
  std::vector<KnownDump> dumps;
};

// The built-in table plus each list named (CSV with the table's header, or a Logiqx DAT). A
// list that cannot be read adds a text naming the file (and line) to `errors`; the others load.
KnownTable loadKnownTable(const std::vector<std::string>& lists, std::vector<std::string>& errors);

enum class VerdictStatus { Known, Altered, Unknown };

struct Verdict {
  VerdictStatus status = VerdictStatus::Unknown;
  std::vector<size_t> dumps;  // Known: the dump; Altered: those that carry the same record
};

Verdict judgeImage(const KnownTable& table, const platform::ImageHashes& hashes,
                   const std::optional<std::string>& romver);

struct Structure {
  uint32_t entries = 0;
  unsigned complete = 0;  // percent of the table's extent the file holds
  std::vector<std::string> problems;
};

Structure checkStructure(const FileScan& scan);

// Meanings of record letters seen in real records; empty for a letter not seen.
std::string regionName(char letter);
std::string machineName(char letter);

std::string hexOf(const uint8_t* bytes, size_t count);
