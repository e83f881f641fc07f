// Near-known files: where a dump inside a file may start, the ranges worth hashing, and what
// the hashes of a range or a prefix show.
#include "analysis/nearKnown.h"

#include <algorithm>
#include <cstring>

#include "romfs/romfs.h"

std::vector<uint64_t> dumpStarts(const uint8_t* table, size_t available, uint64_t tableOffset) {
  std::vector<uint64_t> starts;
  for (const RomFatEntry& entry : layOutTable(table, available)) {
    char name[11];
    entryName(entry, name);
    if (std::strcmp(name, "ROMDIR") != 0) continue;
    // Unsigned subtraction would wrap if ROMDIR's offset exceeded the table's; a table at 0x2900
    // with ROMDIR laid out at 0x2700 gives 0x200.
    if (entry.fileOffset <= tableOffset) starts.push_back(tableOffset - entry.fileOffset);
    break;
  }
  // A table at its own laid-out offset has already given 0; a second 0 would make rangesToCheck
  // list its ranges twice.
  if (std::find(starts.begin(), starts.end(), 0) == starts.end()) starts.push_back(0);
  return starts;
}

std::vector<DumpRange> rangesToCheck(uint64_t fileSize, const std::vector<uint64_t>& starts,
                                     const std::vector<KnownDump>& rows) {
  std::vector<DumpRange> ranges;
  for (uint64_t start : starts)
    for (size_t k = 0; k < rows.size(); ++k) {
      const KnownDump& row = rows[k];
      if (!row.size || *row.size == 0 || (row.sha1.empty() && row.md5.empty())) continue;
      // Testing `start` first keeps the subtraction from wrapping, and subtracting avoids the
      // overflow that start plus size could have.
      if (start > fileSize || *row.size > fileSize - start) continue;
      if (start == 0 && *row.size == fileSize) continue;
      ranges.push_back({start, *row.size, k});
    }
  return ranges;
}

platform::HashSet rangeHashes(const KnownDump& dump) {
  // Must mirror rangeIsDump, which reads the MD5 only when the row has no SHA-1.
  return {!dump.sha1.empty(), dump.sha1.empty(), false};
}

bool rangeIsDump(const platform::ImageHashes& range, const KnownDump& dump) {
  // A listed SHA-1 decides alone, whatever the row's MD5 says.
  if (!dump.sha1.empty()) return sha1Hex(range) == dump.sha1;
  return !dump.md5.empty() && md5Hex(range) == dump.md5;
}

bool mayBeCutOf(const ImageFacts& facts, const KnownDump& dump) {
  // An empty file would be a prefix of every dump, so it is excluded.
  return facts.size > 0 && dump.size && *dump.size > facts.size;
}

bool prefixIsFile(const platform::ImageHashes& prefix, const ImageFacts& facts) {
  return prefix.sha1 == facts.hashes.sha1;
}
