// Image loading and the version record: decoding in both wordings, the size texts, the marker
// search with its first-match rule, and the outcomes of identifying a file.
#include "analysis/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "coreTest.h"
#include "testFiles.h"
#include "ui/biosInfo.h"

namespace {

using imagegen::MarkerForm;
using imagegen::VersionRecord;
using testfiles::TempDir;

// Builds from the iterators, so zero bytes inside the string are kept and no terminator is added.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The record decoded and worded, as the panel and the log show it.
BiosInfo decodeVersionRecord(const uint8_t* buffer, size_t recordOffset, size_t size,
                             uint64_t fileSize, Wording wording) {
  // The leading :: is needed: plain lookup stops at this five-argument wrapper, which hides the
  // four-argument function outside the namespace, and the call would not compile.
  return biosInfoOf(::decodeVersionRecord(buffer, recordOffset, size, fileSize), wording);
}

// Runs the real identification and words its record. For an outcome other than Identified the
// result is an empty BiosInfo, so the tests can expect empty texts for refused files without a
// special case.
BiosInfo identifyImage(const std::string& path, Wording wording, IdentifyOutcome& outcome) {
  const Identification found = ::identifyImage(path);
  outcome = found.outcome;
  return found.outcome == IdentifyOutcome::Identified ? biosInfoOf(found.record, wording)
                                                      : BiosInfo{};
}

// Each row gives 14 record bytes: two for the high build, two for the low, region, machine, four
// for the year, two for the month, two for the day. "0120EC20001213" therefore splits into 01, 20,
// E, C, 2000, 12, 13 and reads "01.20", Europe, console. Region texts are padded to seven
// characters, so the trailing blanks in the expected values count.
TEST(VersionRecord, DecodesBothWordings) {
  struct Case {
    const char* why;
    std::vector<uint8_t> record;
    Wording wording;
    BiosInfo expected;  // Filesize and Integrity are checked elsewhere
  };
  // In the zero-byte row the high build is 30 00, which leaves "0" before the dot, and the day 00
  // 33 becomes "3". The row with zero region and machine passes its length of 14, as a plain C
  // string would end after "0120". Its literal is split in two because "\0" followed directly by
  // "20" would be read as one octal escape.
  const std::vector<Case> cases = {
      {"the documented example, panel",
       bytesOf("0120EC20001213"),
       Wording::Panel,
       {"01.20", "EUROPE ", "CONSOLE", "2000", "12", "13", "", ""}},
      {"the documented example, log",
       bytesOf("0120EC20001213"),
       Wording::Log,
       {"01.20", "Europe ", "Console", "2000", "12", "13", "", ""}},
      {"USA keeps four blanks",
       bytesOf("0160AD20021115"),
       Wording::Log,
       {"01.60", "USA    ", "Development", "2002", "11", "15", "", ""}},
      {"Japan, development, panel",
       bytesOf("0170JD20030101"),
       Wording::Panel,
       {"01.70", "JAPAN  ", "DEVELOPMENT", "2003", "01", "01", "", ""}},
      {"T10K in each wording",
       bytesOf("0190TC20040606"),
       Wording::Panel,
       {"01.90", "T10K   ", "CONSOLE", "2004", "06", "06", "", ""}},
      {"T10k in the log",
       bytesOf("0190TC20040606"),
       Wording::Log,
       {"01.90", "T10k   ", "Console", "2004", "06", "06", "", ""}},
      {"lower-case region and unknown machine",
       bytesOf("0120aX20001213"),
       Wording::Panel,
       {"01.20", "UNKNOWN", "", "2000", "12", "13", "", ""}},
      {"lower-case region in the log",
       bytesOf("0120aX20001213"),
       Wording::Log,
       {"01.20", "Unknown", "", "2000", "12", "13", "", ""}},
      {"a zero byte adds nothing: build 0.20",
       {0x30, 0x00, 0x32, 0x30, 'E', 'C', '2', '0', '0', '0', '1', '2', 0x00, '3'},
       Wording::Panel,
       {"0.20", "EUROPE ", "CONSOLE", "2000", "12", "3", "", ""}},
      {"zero region and machine bytes",
       bytesOf(std::string("0120\0\0"
                           "20001213",
                           14)),
       Wording::Log,
       {"01.20", "Unknown", "", "2000", "12", "13", "", ""}},
  };
  for (const Case& c : cases) {
    // The file size is given as 0 because the two texts that depend on it are not compared here.
    const BiosInfo got = decodeVersionRecord(c.record.data(), 0, c.record.size(), 0, c.wording);
    EXPECT_EQ(got.Build, c.expected.Build) << c.why;
    EXPECT_EQ(got.Region, c.expected.Region) << c.why;
    EXPECT_EQ(got.Machine, c.expected.Machine) << c.why;
    EXPECT_EQ(got.Year, c.expected.Year) << c.why;
    EXPECT_EQ(got.Month, c.expected.Month) << c.why;
    EXPECT_EQ(got.Day, c.expected.Day) << c.why;
  }
}

// Ten bytes hold build, region, machine and year, while the four bytes of month and day lie beyond
// the given size. The vector is exactly that long, so the decoder must stop at the size it is told
// and not count on readable memory after it.
TEST(VersionRecord, RecordBytesPastTheBufferReadAsZero) {
  const std::vector<uint8_t> tail = bytesOf("0120EC2000");  // the buffer ends after the year
  const BiosInfo got = decodeVersionRecord(tail.data(), 0, tail.size(), 0, Wording::Panel);
  EXPECT_EQ(got.Year, "2000");
  // The missing bytes count as zero, and a zero byte adds no character, so the texts are empty
  // rather than "00".
  EXPECT_EQ(got.Month, "");
  EXPECT_EQ(got.Day, "");
}

// The percentage is the file size against 4194304 with the fraction dropped: 524288 gives 12.5 and
// reads "12%", and 4194303 gives just under 100 and reads "99%". Only a full-size image may say
// "100%".
TEST(VersionRecord, SizeTexts) {
  struct Case {
    uint64_t fileSize;
    const char* filesize;
    const char* integrity;
    const char* why;
  };
  const Case cases[] = {
      {4194304, "4194304", "100%", "a full image"},
      {4194303, "4194303", "99%", "the fraction is dropped, not rounded"},
      {2097152, "2097152", "50%", "half"},
      {524288, "524288", "12%", "an eighth is 12.5%"},
      {24, "24", "0%", "a tiny image"},
  };
  // One 14-byte record serves every row: the size texts come from the fileSize argument, not from
  // the length of the buffer.
  const std::vector<uint8_t> record = bytesOf("0120EC20001213");
  for (const Case& c : cases) {
    const BiosInfo got =
        decodeVersionRecord(record.data(), 0, record.size(), c.fileSize, Wording::Log);
    EXPECT_EQ(got.Filesize, c.filesize) << c.why;
    EXPECT_EQ(got.Integrity, c.integrity) << c.why;
  }
}

// One search case, shared by the whole-buffer test and the piecewise test so that both are held to
// the same answers. The expected value is the offset of the record, not of the marker, which
// starts 16 bytes later.
struct MarkerCase {
  const char* why;
  std::vector<uint8_t> image;
  std::optional<size_t> record;
};

// A record at offset n takes 14 bytes, and its 8-byte marker fills n + 16 to n + 23, so record and
// marker span 24 bytes. That is why 100 needs an image of at least 124 bytes, and why 23 bytes can
// never hold a match.
std::vector<MarkerCase> markerCases() {
  using Case = MarkerCase;
  // A complete form A image in which a single marker byte is then changed, so only the check of
  // byte 4 can turn it down.
  std::vector<uint8_t> nearMiss = coretest::imageWith({{100, "0120EC20001213"}}, 400);
  nearMiss[100 + 16 + 4] = 0x1C;  // form A needs 1D at byte 4
  // The marker would fill offsets 116 to 123, but the image has 123 bytes and ends at offset 122.
  // A search that compares all eight bytes here would read outside the buffer.
  std::vector<uint8_t> cutMarker = coretest::imageWith({{100, "0120EC20001213"}}, 100 + 16 + 7);
  // For the block rows, add 16 to the record offset: 63 puts the marker at 79 and 64 puts it at
  // 80, on either side of a block edge. Record 376 has its marker at 392 to 399, the last place
  // where one fits in 400 bytes. In the two rows with both forms the lower offset wins whichever
  // form it has.
  const std::vector<Case> cases = {
      {"form A", coretest::imageWith({{100, "0120EC20001213", MarkerForm::A}}, 400), 100},
      {"form B, any byte 4",
       coretest::imageWith({{200, "0120EC20001213", MarkerForm::B, 0xFF}}, 400), 200},
      {"B before A: B decides",
       coretest::imageWith(
           {{40, "0120EC20001213", MarkerForm::B}, {200, "0220AC20011213", MarkerForm::A}}, 400),
       40},
      {"A before B: A decides",
       coretest::imageWith(
           {{40, "0120EC20001213", MarkerForm::A}, {200, "0220AC20011213", MarkerForm::B}}, 400),
       40},
      {"form A bytes with a wrong byte 4 are no marker", nearMiss, std::nullopt},
      {"the only marker runs one byte past the end", cutMarker, std::nullopt},
      {"a marker ending at the last byte counts",
       coretest::imageWith({{100, "0120EC20001213"}}, 124), 100},
      {"a marker at offset 0 starts no record; the search goes on",
       [] {
         std::vector<uint8_t> image = coretest::imageWith({{300, "0120EC20001213"}}, 400);
         const std::vector<uint8_t> early = coretest::imageWith({{0, "9999EC20001213"}}, 24);
         // Only the eight marker bytes are copied, from offset 16 of the small image. A marker at
         // 0 would put its record at -16, which an unsigned offset cannot hold, so the search must
         // pass over it and still reach 300.
         std::copy(early.begin() + 16, early.end(), image.begin());  // marker at 0
         return image;
       }(),
       300},
      {"a marker at offset 15 is skipped too",
       [] {
         std::vector<uint8_t> image = coretest::imageWith({{300, "0120EC20001213"}}, 400);
         const std::vector<uint8_t> early = coretest::imageWith({{0, "9999EC20001213"}}, 24);
         // Offset 15 is the last one too early for a record, which would start at -1. The row for
         // offset 16 is its counterpart, with a record at 0.
         std::copy(early.begin() + 16, early.end(), image.begin() + 15);
         return image;
       }(),
       300},
      {"a marker at offset 16 gives a record at 0",
       coretest::imageWith({{0, "0120EC20001213"}}, 24), 0},
      {"zeros only", std::vector<uint8_t>(4096, 0), std::nullopt},
      // The search looks at 64 positions at a time, then at what is left one by one.
      {"a marker at the last position of a block of 64",
       coretest::imageWith({{63, "0120EC20001213"}}, 400), 63},
      {"a marker at the first position of the next block",
       coretest::imageWith({{64, "0120EC20001213"}}, 400), 64},
      {"a marker among the last positions, after every whole block",
       coretest::imageWith({{376, "0120EC20001213"}}, 400), 376},
      {"first and last marker bytes without the rest, then a marker in the same block",
       [] {
         std::vector<uint8_t> image = coretest::imageWith({{30, "0120EC20001213"}}, 400);
         // Offsets 18 and 25 get the outer two bytes of a marker, seven apart, with the wrong
         // bytes between. A quick test of first and last byte passes here, so the full comparison
         // has to reject it and the search has to go on to the real marker at 46.
         image[16 + 2] = 0x62;
         image[16 + 2 + 7] = 0x38;
         return image;
       }(),
       30},
      {"shorter than a record and its marker", std::vector<uint8_t>(23, 0x62), std::nullopt},
  };
  return cases;
}

TEST(MarkerSearch, FirstMarkerOfEitherFormDecides) {
  for (const MarkerCase& c : markerCases())
    EXPECT_EQ(findVersionRecord(c.image.data(), c.image.size()), c.record) << c.why;
  // With a length of 0 the pointer may be null, and the search must not read through it.
  EXPECT_EQ(findVersionRecord(nullptr, 0), std::nullopt) << "an empty image";
}

// The same cases fed in pieces of every size that cuts a record or a marker somewhere: the
// same record, at the same place, as in one buffer.
TEST(MarkerSearch, PiecesFindWhatOneBufferFinds) {
  for (const MarkerCase& c : markerCases()) {
    // The sizes lie around the lengths that matter: the 16 bytes from record to marker, the 24
    // bytes of both together and the 64-position block. Size 1 puts a cut between every two bytes.
    // Size 100 takes the 24-byte images in one piece.
    for (size_t piece : {1, 2, 7, 15, 16, 17, 22, 23, 24, 25, 63, 64, 65, 100}) {
      // The search carries its state from one piece to the next, so each piece size starts with a
      // fresh one.
      MarkerSearch search;
      // The last piece is cut to what is left: 400 bytes in pieces of 64 are six whole pieces and
      // one of 16.
      for (size_t at = 0; at < c.image.size(); at += piece)
        feedMarkerSearch(search, c.image.data() + at, std::min(piece, c.image.size() - at));
      const std::string row = std::string(c.why) + ", pieces of " + std::to_string(piece);
      // The count must reach the full length even when the record was found early, so pieces fed
      // after a match are still counted.
      EXPECT_EQ(search.consumed, c.image.size()) << row;
      // Must be an ASSERT, since the lines below read the optional without checking it again.
      ASSERT_EQ(search.record.has_value(), c.record.has_value()) << row;
      if (!c.record) continue;
      // The offset counts from the start of the whole input, not of the piece that completed the
      // marker.
      EXPECT_EQ(search.recordOffset, *c.record) << row;
      // The search keeps the record's bytes themselves, because the piece they came from may be
      // gone by the time the marker is seen.
      EXPECT_TRUE(std::equal(search.record->begin(), search.record->end(),
                             c.image.begin() + static_cast<long>(*c.record)))
          << row;
    }
  }
}

// This check is stricter than decoding: an unknown region or machine letter still decodes to a
// text, but here it makes the record implausible.
TEST(VersionRecord, OnlyARecordThatCouldBeTrueIsPlausible) {
  struct Case {
    const char* record;  // 14 bytes
    bool plausible;
    const char* why;
  };
  // The two February rows differ only in the year: 2000 divides by 400 and is a leap year, 2001 is
  // not. The date therefore has to be checked against the calendar and not just for a day from 1
  // to 31.
  const Case cases[] = {
      {"0160EC20011004", true, "an ordinary console record"},
      {"0100JD20000117", true, "a development machine"},
      {"0220XD20040614", true, "a region-free machine"},
      {"0250KC20010229", false, "29 February of a year that has none"},
      {"0250KC20000229", true, "29 February of a leap year"},
      {"0250RC20040431", false, "31 April"},
      {"0250HC20041231", true, "the last day of the year"},
      {"0250TC20040001", false, "month 00"},
      {"0250AC20041301", false, "month 13"},
      {"0250AC20040100", false, "day 00"},
      {"0250AC20040132", false, "day 32"},
      {"02X0AC20040101", false, "a build that is no number"},
      {"0250AC2O040101", false, "a letter O in the year"},
      {"0250AC200401 1", false, "a blank in the day"},
      {"0250QC20040101", false, "a region no dump carries"},
      {"0250AZ20040101", false, "a machine no dump carries"},
      {"0250aC20040101", false, "a region in lower case"},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, VERSION_RECORD_SIZE> record;
    // Copies exactly the array's size and so leaves out the string's terminator. A row's text must
    // have at least that many characters.
    std::memcpy(record.data(), c.record, record.size());
    EXPECT_EQ(versionRecordIsPlausible(record), c.plausible) << c.why << ": " << c.record;
  }
  std::array<uint8_t, VERSION_RECORD_SIZE> zeros{};
  EXPECT_FALSE(versionRecordIsPlausible(zeros)) << "zero bytes";
}

// Writes one file for each outcome and identifies it by path. Rows that are not identified expect
// empty size texts, which come from the wrapper's empty BiosInfo.
TEST(Identify, OutcomesOfFiles) {
  TempDir dir;
  struct Case {
    const char* why;
    std::string name;
    IdentifyOutcome outcome;
    const char* filesize;  // when identified
    const char* integrity;
  };
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    testfiles::writeBytes(dir / name, bytes);
  };
  // The record starts 24 bytes before the end, so the marker's last byte is the last byte of the
  // file and is found only if the whole file is searched.
  write("full.bin", coretest::imageWith({{4194304 - 24, "0120EC20001213"}}, 4194304));
  // The record is complete and near the start, so only the size, one byte over the limit, can be
  // the reason for refusing it.
  write("over.bin", coretest::imageWith({{100, "0120EC20001213"}}, 4194305));
  write("zeros.bin", std::vector<uint8_t>(4194304, 0));
  write("eighth.bin", coretest::imageWith({{1000, "0120EC20001213"}}, 524288));
  write("empty.bin", {});
  std::filesystem::create_directory(dir / "folder.bin");
  // Sizes a 32-bit count would wrap: 4 GiB + 40 bytes would look like 40, with a marker in them.
  write("wraps.bin", coretest::imageWith({{0, "0120EC20001213"}}, 40));
  // Growing the file keeps its first 40 bytes and fills the rest with zeros. The count is made 64
  // bits wide before the shift, since shifting a 32-bit 1 by 32 places is undefined.
  std::filesystem::resize_file(dir / "wraps.bin", (uint64_t{1} << 32) + 40);
  write("huge.bin", {});
  std::filesystem::resize_file(dir / "huge.bin", uint64_t{5} << 30);
  const std::vector<Case> cases = {
      {"exactly 4194304 bytes is read and searched", "full.bin", IdentifyOutcome::Identified,
       "4194304", "100%"},
      {"4194305 bytes is refused", "over.bin", IdentifyOutcome::TooLarge, "", ""},
      {"4 MiB of zero bytes has no marker", "zeros.bin", IdentifyOutcome::NotBios, "", ""},
      {"an eighth of the size", "eighth.bin", IdentifyOutcome::Identified, "524288", "12%"},
      {"an empty file", "empty.bin", IdentifyOutcome::NotBios, "", ""},
      {"a missing file", "missing.bin", IdentifyOutcome::CannotOpen, "", ""},
      {"a folder", "folder.bin", IdentifyOutcome::CannotOpen, "", ""},
      {"4 GiB + 40 bytes is not 40 bytes", "wraps.bin", IdentifyOutcome::TooLarge, "", ""},
      {"5 GiB", "huge.bin", IdentifyOutcome::TooLarge, "", ""},
  };
  for (const Case& c : cases) {
    IdentifyOutcome outcome{};
    const BiosInfo got = identifyImage((dir / c.name).string(), Wording::Panel, outcome);
    EXPECT_EQ(outcome, c.outcome) << c.why;
    EXPECT_EQ(got.Filesize, c.filesize) << c.why;
    EXPECT_EQ(got.Integrity, c.integrity) << c.why;
  }
  // Starts with some content so that the check below can tell an emptied vector from an untouched
  // one.
  std::vector<uint8_t> image{1, 2, 3};
  EXPECT_EQ(loadImage((dir / "huge.bin").string(), image), LoadResult::TooLarge);
  EXPECT_TRUE(image.empty()) << "nothing of a refused file is kept";
  // The same vector is used again, so a successful load must replace what it held.
  EXPECT_EQ(loadImage((dir / "eighth.bin").string(), image), LoadResult::Loaded);
  EXPECT_EQ(image, testfiles::readBytes(dir / "eighth.bin"));
}

// A file is read and searched in pieces of 64 KiB: a marker or a record that runs across the
// end of a piece is found whole, a marker just after a piece's start is not skipped as if it
// were at the file's start, and the first marker decides even when a later piece holds another.
TEST(Identify, RecordsAcrossReadPieces) {
  // Each case names records by offset, and their markers follow 16 bytes later, so a boundary may
  // cut the record, the gap or the marker.
  struct Case {
    const char* why;
    std::vector<imagegen::VersionRecord> versions;  // the first is the one decoded
  };
  constexpr uint32_t piece = 65536;
  // With 65536 as the boundary, piece - 24 gives a marker at 65528 to 65535, wholly in the first
  // piece. piece - 20 gives 65532 to 65539, cut in half. piece - 10 splits the record itself,
  // which fills 65526 to 65539, and its marker starts at 65542.
  const std::vector<Case> cases = {
      {"marker ending at the last byte of the first piece", {{piece - 24, "0110AC20000101"}}},
      {"marker across the first boundary", {{piece - 20, "0120EC20000202"}}},
      {"marker one byte into the second piece", {{piece - 17, "0130JC20000303"}}},
      {"record across the boundary, marker after it", {{piece - 10, "0140TC20000404"}}},
      {"marker at the second piece's start", {{piece - 16, "0150AD20000505"}}},
      {"marker three bytes into the second piece", {{piece - 13, "0160ED20000606"}}},
      {"marker across the second boundary", {{2 * piece - 19, "0170JD20000707"}}},
      {"form B across a boundary before form A further on",
       {{piece - 21, "0180AC20000808", MarkerForm::B}, {piece + 5000, "0190EC20000909"}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // 200000 bytes make three whole pieces and a fourth of 3392 bytes. The same seed gives every
    // case the same filler.
    std::vector<uint8_t> image = imagegen::seededBytes(3, 200000);
    const std::vector<uint8_t> records = coretest::imageWith(c.versions, 200000);
    // Only the 24 bytes of each record and marker are laid over the filler, so the rest of the
    // image keeps its varied bytes instead of zeros.
    for (const imagegen::VersionRecord& v : c.versions)
      std::copy(records.begin() + v.offset, records.begin() + v.offset + 24,
                image.begin() + v.offset);
    testfiles::writeBytes(dir / "image.bin", image);
    const Identification got = ::identifyImage((dir / "image.bin").string());
    ASSERT_EQ(got.outcome, IdentifyOutcome::Identified) << c.why;
    // In the last case the second record has build 01.90, so taking the wrong one would show in
    // buildLow as "90" instead of "80".
    const std::string& text = c.versions.front().text;
    EXPECT_EQ(got.record.buildHigh, text.substr(0, 2)) << c.why;
    EXPECT_EQ(got.record.buildLow, text.substr(2, 2)) << c.why;
    EXPECT_EQ(got.record.day, text.substr(12, 2)) << c.why;
    // The size is that of the whole file, not of the pieces read up to the marker.
    EXPECT_EQ(got.record.fileSize, 200000u) << c.why;
  }
}

// The record keeps the raw region and machine letters and the percentage as a number, and
// biosInfoOf alone turns them into texts. 2097152 is half of 4194304, hence 50 in the record and
// "50%" in the panel.
TEST(Identify, RecordFactsAndTheirPanelWording) {
  TempDir dir;
  testfiles::writeBytes(dir / "eu.bin", coretest::imageWith({{0x2000, "0120EC20001213"}}, 2097152));
  const Identification got = ::identifyImage((dir / "eu.bin").string());
  ASSERT_EQ(got.outcome, IdentifyOutcome::Identified);
  EXPECT_EQ(got.record.buildHigh, "01");
  EXPECT_EQ(got.record.buildLow, "20");
  EXPECT_EQ(got.record.region, 'E');
  EXPECT_EQ(got.record.machine, 'C');
  EXPECT_EQ(got.record.fileSize, 2097152u);
  EXPECT_EQ(got.record.integrity, 50u);
  const BiosInfo info = biosInfoOf(got.record, Wording::Panel);
  EXPECT_EQ(info.Build, "01.20");
  EXPECT_EQ(info.Region, "EUROPE ");
  EXPECT_EQ(info.Machine, "CONSOLE");
  EXPECT_EQ(info.Integrity, "50%");
}

TEST(Identify, GetFileSizeRewindsTheStream) {
  TempDir dir;
  testfiles::writeText(dir / "a.bin", "abcdef");
  // Binary mode keeps the count exact on platforms that translate line ends in text mode.
  FILE* file = std::fopen((dir / "a.bin").string().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The first read after this must return the first byte: a caller that measures a file and then
  // reads it would otherwise start at the wrong place.
  EXPECT_EQ(getFileSize(file), 6);
  EXPECT_EQ(std::fgetc(file), 'a') << "the stream is back at its start";
  std::fclose(file);
  // A null stream gives -1, which cannot be confused with the 0 of an empty file.
  EXPECT_EQ(getFileSize(nullptr), -1);
}

}  // namespace
