// The directory-table walk, over both of its callers: tarvex's reader (where the table is
// found, which records it holds, the offsets it works out) and the structure check of the scan,
// on images from the generator.
#include "romfs/romfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/imageScan.h"
#include "imagegen.h"
#include "romfs/fileName.h"
#include "testFiles.h"

namespace {

using imagegen::Entry;

struct Parsed {
  bool found = false;  // what parseDir answered
  std::vector<std::string> names;
  std::vector<uint64_t> offsets;
  std::vector<uint32_t> sizes;
};

Parsed parse(const std::vector<uint8_t>& bytes) {
  testfiles::TempDir dir("romfs");
  testfiles::writeBytes(dir / "rom.bin", bytes);
  resetRomfs();
  psromfile = std::fopen((dir / "rom.bin").string().c_str(), "rb");
  Parsed p;
  p.found = parseDir();
  std::fclose(psromfile);
  psromfile = nullptr;
  for (int i = 0; i < numFileFound; ++i) {
    char name[11];
    entryName(romfat[i], name);
    p.names.push_back(name);
    p.offsets.push_back(romfat[i].fileOffset);
    p.sizes.push_back(romfat[i].fileSize);
  }
  return p;
}

imagegen::Image table(std::vector<Entry> entries, uint32_t tableOffset = 0x40) {
  imagegen::Image image;
  image.entries = std::move(entries);
  image.tableOffset = tableOffset;
  return image;
}

struct WalkCase {
  const char* why;
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;  // empty: no table
  std::vector<uint64_t> offsets;   // empty: not checked
};

std::vector<WalkCase> walkCases() {
  imagegen::Image pastEnd = table({{"RESET", 0x20}, {"B", 4}, {"C", 4}}, 0x40);
  pastEnd.terminator = false;
  pastEnd.imageSize = 0x40 + 32;  // the record of C lies wholly past the end
  imagegen::Image cut = pastEnd;
  cut.imageSize = 0x40 + 32 + 3;  // C's record is cut after three bytes: "C" then zeros
  std::vector<Entry> many = {{"RESET", 0x10}};
  std::vector<std::string> first200 = {"RESET"};
  for (int k = 1; k < 205; ++k) many.push_back({"E" + std::to_string(k), 0x10});
  for (int k = 1; k < 200; ++k) first200.push_back("E" + std::to_string(k));
  const auto build = [](const imagegen::Image& image) { return imagegen::build(image); };
  return {
      // How offsets are laid out.
      {"17 bytes round up to the next 16 after the end",
       build(table({{"RESET", 17}, {"B", 1}})),
       {"RESET", "B"},
       {0, 32}},
      {"16 bytes need no padding",
       build(table({{"RESET", 16}, {"B", 1}})),
       {"RESET", "B"},
       {0, 16}},
      {"size 0 leaves the offset unchanged",
       build(table({{"RESET", 0}, {"B", 0}, {"C", 5}})),
       {"RESET", "B", "C"},
       {0, 0, 0}},
      {"'-' entries are held and advance the offset",
       build(table({{"RESET", 0x40}, {"-", 0x30}, {"C", 1}})),
       {"RESET", "-", "C"},
       {0, 0x40, 0x70}},
      {"extended information has no effect",
       build(table({{"RESET", 0x40, 0xFFFF}, {"B", 0x10, 0x1234}, {"C", 1}})),
       {"RESET", "B", "C"},
       {0, 0x40, 0x50}},
      {"an aligned size adds exactly; an unaligned one adds 16 then clears",
       build(table({{"RESET", 0x40}, {"B", 0x31}, {"C", 0x20}, {"D", 0}})),
       {"RESET", "B", "C", "D"},
       {0, 0x40, 0x80, 0xA0}},
      // 0x40 + 0xFFFFFFFF + 16, low bits cleared; then 0xFFFFFFF0 more: past 4 GiB, no wrap.
      {"offsets go past 4 GiB rather than wrapping",
       build(table({{"RESET", 0x40}, {"HUGE", 0xFFFFFFFFu}, {"NEXT", 0xFFFFFFF0u}, {"LAST", 1}})),
       {"RESET", "HUGE", "NEXT", "LAST"},
       {0, 0x40, 0x100000040ull, 0x200000030ull}},
      {"a small entry after one of 0xFFFFFFF0 bytes starts past 4 GiB",
       build(table({{"RESET", 0x40}, {"HUGE", 0xFFFFFFF0u}, {"SMALL", 16}})),
       {"RESET", "HUGE", "SMALL"},
       {0, 0x40, 0x100000030ull}},
      // Where the table is found.
      {"RESET at offset 0 is found",
       build(table({{"RESET", 0x20}, {"B", 4}}, 0)),
       {"RESET", "B"},
       {0, 0x20}},
      {"a table at a multiple of 16 deep in the image is found",
       build(table({{"RESET", 0x20}, {"B", 4}}, 0x3FFF0)),
       {"RESET", "B"},
       {0, 0x20}},
      {"RESET at an offset that is not a multiple of 16 is no table",
       build(table({{"RESET", 0x20}, {"B", 4}}, 0x48)),
       {},
       {}},
      {"a name that goes on after RESET does not match",
       build(table({{"RESETX", 0x20}, {"B", 4}})),
       {},
       {}},
      {"a name shorter than RESET does not match",
       build(table({{"RESE", 0x20}, {"B", 4}})),
       {},
       {}},
      {"an empty file has no table", {}, {}, {}},
      {"a RESET record cut by the end of the file is found, its missing bytes zero",
       {'R', 'E', 'S', 'E', 'T', 0, 0, 0},
       {"RESET"},
       {0}},
      // Where the table ends.
      {"at the first record with an empty name",
       build(table({{"RESET", 1}, {"B", 2}})),
       {"RESET", "B"},
       {0, 16}},
      {"a record wholly past the end of the image ends the table",
       build(pastEnd),
       {"RESET", "B"},
       {}},
      {"a record cut short holds zero bytes where the file ended",
       build(cut),
       {"RESET", "B", "C"},
       {0, 0x20, 0x30}},
      {"a name filling all 10 bytes is read from its own field only",
       build(table({{"RESET", 0x20}, {"TENLETTERS", 4}, {"B", 4}})),
       {"RESET", "TENLETTERS", "B"},
       {}},
      {"after 200 records, the most that are held", build(table(many, 0x4000)), first200, {}},
  };
}

TEST(TableWalk, TheReaderAndTheStructureCheckLayOutTheSameTable) {
  for (const WalkCase& c : walkCases()) {
    SCOPED_TRACE(c.why);
    const Parsed p = parse(c.bytes);
    EXPECT_EQ(p.found, !c.names.empty());
    EXPECT_EQ(p.names, c.names);
    if (!c.offsets.empty()) {
      EXPECT_EQ(p.offsets, c.offsets);
    }
    // The structure check walks the same table: as many entries, and the furthest end of
    // their data from the same 64-bit offsets, flagged when it lies past the file.
    const StructureCheck s = scanImageBytes(c.bytes.data(), c.bytes.size()).structure;
    EXPECT_EQ(s.tableFound, p.found);
    EXPECT_EQ(s.entries, static_cast<int>(p.names.size()));
    if (!p.found) continue;
    uint64_t extent = 0;
    for (size_t k = 0; k < p.offsets.size(); ++k)
      extent = std::max(extent, p.offsets[k] + p.sizes[k]);
    EXPECT_EQ(s.extent, extent);
    const bool past =
        std::find(s.failed.begin(), s.failed.end(), StructurePoint::Entries) != s.failed.end();
    EXPECT_EQ(past, extent > c.bytes.size());
  }
  for (const WalkCase& c : walkCases())
    if (std::strstr(c.why, "cut")) {
      const Parsed cut = parse(c.bytes);
      EXPECT_EQ(cut.sizes.back(), 0u) << c.why << ": the cut record's size bytes read as zero";
    }
}

TEST(FileName, OnlyPlainNamesInTheCurrentFolder) {
  struct Case {
    std::string_view name;
    bool plain;
    const char* why;
  };
  const Case cases[] = {
      {"RESET", true, "an ordinary entry name"},
      {"IOPBOOT.X", true, "a dot inside the name"},
      {"caf\xC3\xA9", true, "UTF-8 of two bytes"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", true, "UTF-8 of three and four bytes"},
      {"\xFF\xFF\xFF", false, "bytes that are no UTF-8"},
      {"a\xC0\xAF", false, "an overlong form of '/'"},
      {"\xE0\x80\xAF", false, "an overlong form of three bytes"},
      {"\xED\xA0\x80", false, "a surrogate"},
      {"\xF4\x90\x80\x80", false, "past U+10FFFF"},
      {"ab\xE2\x82", false, "a sequence cut short by the end of the name"},
      {"\xE2\x82x", false, "a sequence cut short by a plain byte"},
      {"\x80", false, "a continuation byte alone"},
      {std::string_view("a\0b", 3), false, "an embedded NUL"},
      {"", false, "empty"},
      {".", false, "the current folder"},
      {"..", false, "the parent folder"},
      {"../evil", false, "climbs out"},
      {"/etc", false, "absolute POSIX path"},
      {"a\\b", false, "a Windows separator"},
      {"C:x", false, "a drive prefix"},
      {"x:y", false, "a stream name"},
      {"a\tb", false, "a control character"},
      {"a*b", false, "a wildcard Windows refuses"},
      {"name.", false, "Windows drops the trailing dot"},
      {"name ", false, "Windows drops the trailing blank"},
      {"CON", false, "console device"},
      {"nul", false, "device names in any case"},
      {"Com1", false, "serial port"},
      {"LPT9.txt", false, "device name with an extension"},
      {"AUX .x", false, "device name with blanks before the dot"},
      {"COM", true, "no port number: a plain name"},
      {"CONSOLE", true, "starts like a device but is not one"},
      {"COM10", true, "only single-digit ports are devices"},
      {"COM\xC2\xB9.txt", false, "a port numbered with a superscript digit"},
      {"LPT\xC2\xB2", false, "a printer numbered with a superscript digit"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.why << ": " << printableName(c.name);
}

}  // namespace
