// Files that hold a known dump without being it: the dump with more around it (padding or a
// second copy after it, as an overdump; a header a dumper or copier put in front), or the
// dump cut short. The verdict comes from the bytes of the part that matches, hashed and
// compared, never from the version record alone: a record says which dumps to try, the
// hashes say whether the file holds one. Facts only; the collection pass reads the ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/imageScan.h"
#include "analysis/knownDumps.h"
#include "platform/hashes.h"

enum class NearKind {
  AtOffset,  // the whole dump lies at `offset`, with `more` bytes of the file around it
  CutOf,     // the file is the dump's first `bytes` bytes
};

struct NearKnown {
  NearKind kind = NearKind::AtOffset;
  uint64_t offset = 0;
  uint64_t more = 0;
  uint64_t bytes = 0;
  KnownDump dump;
};

// Where the dump's RESET file would begin in a file whose table ("RESET" record) is at
// `tableOffset`, `table` holding the `available` bytes from there: ROMDIR's data are the table
// itself, so the dump starts ROMDIR's laid-out offset before it. Then 0, for a dump at the
// front whose table is not the first found. Each start once, in that order.
std::vector<uint64_t> dumpStarts(const uint8_t* table, size_t available, uint64_t tableOffset);

struct DumpRange {
  uint64_t start = 0, size = 0;
  size_t row = 0;  // into the rows given
};

// The ranges of a file of `fileSize` bytes worth hashing: each start with each row that has a
// size, a SHA-1 or an MD5, and fits in the file from there; never the whole file, whose hashes
// the scan has already compared.
std::vector<DumpRange> rangesToCheck(uint64_t fileSize, const std::vector<uint64_t>& starts,
                                     const std::vector<KnownDump>& rows);

// The hashes that tell whether a range is the row's dump: its SHA-1, or its MD5 when it has none.
platform::HashSet rangeHashes(const KnownDump& dump);
bool rangeIsDump(const platform::ImageHashes& range, const KnownDump& dump);

// Whether a file could be the first bytes of `dump`: the dump is longer than it.
bool mayBeCutOf(const ImageFacts& facts, const KnownDump& dump);
// Whether the first facts.size bytes of a whole copy, hashed as `prefix` (SHA-1), are the
// file's bytes.
bool prefixIsFile(const platform::ImageHashes& prefix, const ImageFacts& facts);
