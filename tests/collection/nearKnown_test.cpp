// Files that hold a known dump without being it: the dump with more around it, or its first
// bytes beside a whole copy, told only when the bytes that match are hashed and compared.
#include "collection/nearKnown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "imagegen.h"
#include "testFiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;
using Bytes = std::vector<uint8_t>;

// 4 MiB, or 4194304 bytes; the offsets and lengths expected below are worked out from it.
constexpr uint32_t dumpSize = 4u << 20;
// Used both to generate the image and as the row's romver, so the table and the dump agree on it.
const char* const record = "0170AC20990101";

// A whole image by the generator: its EXTINFO as long as the table's extended sizes.
const Bytes& dump() {
  // Built on the first call and kept, so the files and the known row come from the same bytes.
  static const Bytes bytes = [] {
    imagegen::Image image = imagegen::realistic(record, {0x3200, 0x8001, 0x1100, 0x6000}, dumpSize,
                                                imagegen::MarkerForm::A, 11);
    // Entry 2 is given the sum of the extended sizes as its length. The version's offset is read
    // after that, since the offsets are worked out from the entries and would otherwise belong to
    // the old length.
    uint32_t extended = 0;
    for (const imagegen::Entry& e : image.entries) extended += e.extInfoSize;
    image.entries[2].fileSize = extended;
    image.versions[0].offset = imagegen::fileOffsets(image.entries)[3];
    return imagegen::build(image);
  }();
  return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// The count must not exceed dumpSize, or the end iterator would lie past the dump.
Bytes first(size_t count) { return Bytes(dump().begin(), dump().begin() + count); }
// Works on its own copy, so the shared dump stays whole. XOR with a value other than zero is sure
// to change the byte; the input must not be empty.
Bytes changedLast(Bytes bytes) {
  bytes.back() ^= 0x5A;
  return bytes;
}

// A table of one row, for the whole dump. With md5Only the SHA-1 is left empty, so a match has to
// be confirmed through the MD5; the CRC-32 and size are still there.
KnownTable tableOf(bool md5Only) {
  const auto hashes = platform::hashBytes(dump().data(), dump().size());
  KnownTable table;
  KnownDump row;
  if (!md5Only) row.sha1 = sha1Hex(*hashes);
  row.md5 = md5Hex(*hashes);
  row.crc32 = crc32Hex(*hashes);
  row.size = dumpSize;
  row.name = "ps2-0170a-20990101.bin";
  row.romver = record;
  row.ps2 = true;
  table.dumps.push_back(row);
  return table;
}

// For AtOffset, offset is where the dump starts and more is how many bytes lie around it; for
// CutOf, bytes is how much of the dump's start the file holds. The fields that don't apply are
// zero.
struct Expected {
  NearKind kind;
  uint64_t offset, more, bytes;
};

struct Case {
  const char* why;
  std::map<std::string, Bytes> files;
  std::map<std::string, std::optional<Expected>> expected;  // files not named: no finding
  bool md5Only = false;
};

TEST(NearKnown, WhatEachFileHolds) {
  const uint64_t mib = 1 << 20;
  // A 512-byte header before the dump gives offset 512 and more 512. Two copies in a row give one
  // finding at offset 0, with the second copy's 4 MiB counted as more. A cut by one byte gives
  // bytes 4194303. In the last case the changed byte is at the end of the part that would match,
  // so only a check over its full length can tell.
  const std::vector<Case> cases = {
      {"padded to 8 MiB",
       {{"over.bin", joined({dump(), Bytes(4 * mib, 0xFF)})}},
       {{"over.bin", Expected{NearKind::AtOffset, 0, 4 * mib, 0}}}},
      {"followed by a second copy",
       {{"twice.bin", joined({dump(), dump()})}},
       {{"twice.bin", Expected{NearKind::AtOffset, 0, 4 * mib, 0}}}},
      {"after a 512-byte header",
       {{"header.bin", joined({Bytes(512, 0), dump()})}},
       {{"header.bin", Expected{NearKind::AtOffset, 512, 512, 0}}}},
      {"after a header, the row with only an MD5",
       {{"header.bin", joined({Bytes(512, 0), dump()})}},
       {{"header.bin", Expected{NearKind::AtOffset, 512, 512, 0}}},
       true},
      {"cut by a byte beside a whole copy",
       {{"whole.bin", dump()}, {"cut.bin", first(dumpSize - 1)}},
       {{"cut.bin", Expected{NearKind::CutOf, 0, 0, dumpSize - 1}}}},
      {"cut in half beside a whole copy",
       {{"whole.bin", dump()}, {"half.bin", first(dumpSize / 2)}},
       {{"half.bin", Expected{NearKind::CutOf, 0, 0, dumpSize / 2}}}},
      {"cut with no whole copy: nothing to check it against",
       {{"half.bin", first(dumpSize / 2)}},
       {}},
      {"the record matches, a byte differs",
       {{"changed.bin", joined({changedLast(dump()), Bytes(4 * mib, 0xFF)})},
        {"whole.bin", dump()},
        {"changed-cut.bin", changedLast(first(dumpSize / 2))}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new folder for each case, so that a whole copy from one case can't vouch for a cut file in
    // another.
    TempDir dir;
    for (const auto& [name, bytes] : c.files) testfiles::writeBytes(dir / name, bytes);
    const KnownTable table = tableOf(c.md5Only);
    const Walk walk = findCandidates({dir.path.string()}, false);
    const CollectionScan scan = scanCollection(walk, table, HashNeed::Verdict);
    // Cut and padded files must still be taken for images; otherwise the loop below would pass
    // them by without a check.
    ASSERT_EQ(scan.images.size(), c.files.size());
    const NearFinds finds = findNearKnown(scan);
    for (const CollectionImage& image : scan.images) {
      const std::string name = fs::path(image.file->path).filename().string();
      SCOPED_TRACE(name);
      const NearKnown* near = nearOf(finds, image);
      const auto want = c.expected.find(name);
      // No finding is right in two different situations: whole.bin is the dump itself and so
      // Known, while the others are Altered with nothing proved about what they hold.
      if (want == c.expected.end() || !want->second) {
        EXPECT_EQ(near, nullptr);
        EXPECT_EQ(image.verdict.status,
                  name == "whole.bin" ? KnownStatus::Known : KnownStatus::Altered);
        continue;
      }
      ASSERT_NE(near, nullptr);
      // A finding adds to the verdict and does not replace it: the file as a whole is still not
      // the known dump.
      EXPECT_EQ(image.verdict.status, KnownStatus::Altered);
      EXPECT_EQ(near->kind, want->second->kind);
      EXPECT_EQ(near->offset, want->second->offset);
      EXPECT_EQ(near->more, want->second->more);
      EXPECT_EQ(near->bytes, want->second->bytes);
      EXPECT_EQ(near->dump.name, "ps2-0170a-20990101.bin");
    }
  }
}

// The start of a dump inside a file: the table found, less where ROMDIR lies in its layout.
TEST(NearKnown, DumpStartsFromTheTable) {
  const Bytes withHeader = joined({Bytes(0x400, 0), dump()});
  const ImageFacts facts = scanImageBytes(withHeader.data(), withHeader.size());
  ASSERT_TRUE(facts.structure.tableFound);
  // Counted from the start of the file, so it includes the 0x400 bytes of header as well as the
  // table's place within the dump.
  const uint64_t at = facts.structure.tableOffset;
  const std::vector<uint64_t> starts =
      dumpStarts(withHeader.data() + at, withHeader.size() - at, at);
  // The start worked out from the table comes first: the table's offset in the file less its place
  // in the dump leaves 0x400. The start of the file, 0, follows as a second possibility.
  EXPECT_EQ(starts, (std::vector<uint64_t>{0x400, 0}));
}

}  // namespace
