// The directory-table reader: where the table is found, which records it holds and the
// offsets it works out, on images from the generator.
#include "romfs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileName.h"
#include "imagegen.h"
#include "testFiles.h"

namespace {

using imagegen::Entry;

struct Parsed {
  std::string message;  // what parseDir printed
  std::vector<std::string> names;
  std::vector<uint32_t> offsets;
};

Parsed parse(const std::vector<uint8_t>& bytes) {
  testfiles::TempDir dir("romfs");
  testfiles::writeBytes(dir / "rom.bin", bytes);
  resetRomfs();
  psromfile = std::fopen((dir / "rom.bin").string().c_str(), "rb");
  FILE* out = std::tmpfile();
  conOut = out;
  parseDir();
  conOut = stdout;
  std::fclose(psromfile);
  psromfile = nullptr;
  Parsed p;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) p.message += static_cast<char>(c);
  std::fclose(out);
  for (int i = 0; i < numFileFound; ++i) {
    char name[11];
    entryName(romfat[i], name);
    p.names.push_back(name);
    p.offsets.push_back(romfat[i].fileOffset);
  }
  return p;
}

imagegen::Image table(std::vector<Entry> entries, uint32_t tableOffset = 0x40) {
  imagegen::Image image;
  image.entries = std::move(entries);
  image.tableOffset = tableOffset;
  return image;
}

const char* const noTable = "Error : Unable to locate TARVEX structure in file\n";

TEST(Romfs, OffsetsFollowTheAlignmentRule) {
  struct Case {
    const char* why;
    std::vector<Entry> entries;
    std::vector<uint32_t> offsets;
  };
  const std::vector<Case> cases = {
      {"17 bytes round up to the next 16 after the end", {{"RESET", 17}, {"B", 1}}, {0, 32}},
      {"16 bytes need no padding", {{"RESET", 16}, {"B", 1}}, {0, 16}},
      {"size 0 leaves the offset unchanged", {{"RESET", 0}, {"B", 0}, {"C", 5}}, {0, 0, 0}},
      {"'-' entries are held and advance the offset",
       {{"RESET", 0x40}, {"-", 0x30}, {"C", 1}},
       {0, 0x40, 0x70}},
      {"extended information has no effect",
       {{"RESET", 0x40, 0xFFFF}, {"B", 0x10, 0x1234}, {"C", 1}},
       {0, 0x40, 0x50}},
      {"an aligned size adds exactly; an unaligned one adds 16 then clears",
       {{"RESET", 0x40}, {"B", 0x31}, {"C", 0x20}, {"D", 0}},
       {0, 0x40, 0x80, 0xA0}},
      // 0x40 + 0xFFFFFFFF + 16, low bits cleared, wraps to 0x40; then 0x40 + 0xFFFFFFF0 to 0x30.
      {"offsets wrap at 2^32",
       {{"RESET", 0x40}, {"HUGE", 0xFFFFFFFFu}, {"NEXT", 0xFFFFFFF0u}, {"LAST", 1}},
       {0, 0x40, 0x40, 0x30}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(imagegen::build(table(c.entries)));
    EXPECT_EQ(p.message, "") << c.why;
    EXPECT_EQ(p.offsets, c.offsets) << c.why;
  }
}

TEST(Romfs, WhereTheTableIsFound) {
  struct Case {
    const char* why;
    imagegen::Image image;
    bool found;
  };
  imagegen::Image atZero = table({{"RESET", 0x20}, {"B", 4}}, 0);
  imagegen::Image misaligned = table({{"RESET", 0x20}, {"B", 4}}, 0x48);
  imagegen::Image longer = table({{"RESETX", 0x20}, {"B", 4}}, 0x40);
  imagegen::Image shorter = table({{"RESE", 0x20}, {"B", 4}}, 0x40);
  imagegen::Image deep = table({{"RESET", 0x20}, {"B", 4}}, 0x3FFF0);
  const std::vector<Case> cases = {
      {"RESET at offset 0 is found", atZero, true},
      {"a table at a multiple of 16 deep in the image is found", deep, true},
      {"RESET at an offset that is not a multiple of 16 is no table", misaligned, false},
      {"a name that goes on after RESET does not match", longer, false},
      {"a name shorter than RESET does not match", shorter, false},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(imagegen::build(c.image));
    EXPECT_EQ(p.message, c.found ? "" : noTable) << c.why;
    EXPECT_EQ(p.names.empty(), !c.found) << c.why;
  }
  EXPECT_EQ(parse({}).message, noTable) << "an empty file has no table";
  const Parsed cutReset = parse(std::vector<uint8_t>{'R', 'E', 'S', 'E', 'T', 0, 0, 0});
  EXPECT_EQ(cutReset.names, std::vector<std::string>{"RESET"})
      << "a RESET record cut by the end of the file is found, its missing bytes zero";
  EXPECT_EQ(romfat[0].fileSize, 0u);
}

TEST(Romfs, TheTableEnds) {
  struct Case {
    const char* why;
    imagegen::Image image;
    std::vector<std::string> names;
  };
  imagegen::Image pastEnd = table({{"RESET", 0x20}, {"B", 4}, {"C", 4}}, 0x40);
  pastEnd.terminator = false;
  pastEnd.imageSize = 0x40 + 32;  // the record of C lies wholly past the end
  imagegen::Image cut = pastEnd;
  cut.imageSize = 0x40 + 32 + 3;  // C's record is cut after three bytes: "C" then zeros
  imagegen::Image full = table({{"RESET", 0x20}, {"TENLETTERS", 4}, {"B", 4}}, 0x40);
  std::vector<Entry> many = {{"RESET", 0x10}};
  std::vector<std::string> first200 = {"RESET"};
  for (int k = 1; k < 205; ++k) many.push_back({"E" + std::to_string(k), 0x10});
  for (int k = 1; k < 200; ++k) first200.push_back("E" + std::to_string(k));
  const std::vector<Case> cases = {
      {"at the first record with an empty name", table({{"RESET", 1}, {"B", 2}}), {"RESET", "B"}},
      {"a record wholly past the end of the image ends the table", pastEnd, {"RESET", "B"}},
      {"a record cut short holds zero bytes where the file ended", cut, {"RESET", "B", "C"}},
      {"a name filling all 10 bytes is read from its own field only",
       full,
       {"RESET", "TENLETTERS", "B"}},
      {"after 200 records, the most that are held", table(many, 0x4000), first200},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(imagegen::build(c.image)).names, c.names) << c.why;
  parse(imagegen::build(cut));
  EXPECT_EQ(romfat[2].fileSize, 0u) << "the cut record's size bytes read as zero";
}

TEST(FileName, OnlyPlainNamesInTheCurrentFolder) {
  struct Case {
    const char* name;
    bool plain;
    const char* why;
  };
  const Case cases[] = {
      {"RESET", true, "an ordinary entry name"},
      {"IOPBOOT.X", true, "a dot inside the name"},
      {"\xFF\xFF\xFF", true, "bytes of the ANSI code page"},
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.why << ": " << c.name;
}

}  // namespace
