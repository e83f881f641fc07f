// Hostile images given to the real tarvex program, each run in a fresh folder of its own
// inside an outer folder: what it prints, its exit status, the files it leaves, and that
// nothing appears outside its folder. TARVEX_CMD names the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "imagegen.h"
#include "tarvexRun.h"
#include "testFiles.h"

namespace {

namespace fs = std::filesystem;
using imagegen::Entry;
using testfiles::TempDir;
using namespace tarvexrun;

// Every file and folder under `top`, with the bytes of each file.
std::map<std::string, std::vector<uint8_t>> tree(const fs::path& top) {
  std::map<std::string, std::vector<uint8_t>> all;
  for (const auto& e : fs::recursive_directory_iterator(top))
    all[fs::relative(e.path(), top).string()] =
        e.is_regular_file() ? testfiles::readBytes(e.path()) : std::vector<uint8_t>{};
  return all;
}

// The 16 bytes of a record as the generator writes it.
std::vector<uint8_t> recordBytes(const Entry& e) {
  std::vector<uint8_t> record(16, 0);
  std::copy_n(e.name.begin(), std::min<size_t>(e.name.size(), 10), record.begin());
  for (int b = 0; b < 4; ++b) record[12 + b] = static_cast<uint8_t>(e.fileSize >> (8 * b));
  return record;
}

// An image whose end cuts the record of entry `cutEntry` after `keep` bytes: the record's
// missing bytes read as zero, so the entry keeps the part of its name and size that is there
// and the table ends after it.
TEST(HostileTarvex, TablesCutAtEveryByteOfARecord) {
  const std::vector<Entry> entries = {{"RESET", 0x40}, {"IOPBOOTXY", 0x00010203}};
  for (size_t cutEntry = 0; cutEntry < entries.size(); ++cutEntry) {
    for (uint32_t keep = 0; keep <= 16; ++keep) {
      const std::string row =
          "record " + std::to_string(cutEntry) + " cut after " + std::to_string(keep) + " bytes";
      imagegen::Image image = table(entries, 0x40);
      image.terminator = false;
      image.imageSize = 0x40 + 16 * static_cast<uint32_t>(cutEntry) + keep;
      std::vector<Entry> held(entries.begin(), entries.begin() + static_cast<long>(cutEntry));
      std::vector<uint8_t> cut = recordBytes(entries[cutEntry]);
      std::fill(cut.begin() + keep, cut.end(), 0);
      if (cut[0] != 0) {
        const std::string name(reinterpret_cast<const char*>(cut.data()),
                               strnlen(reinterpret_cast<const char*>(cut.data()), 10));
        held.push_back(
            {name, static_cast<uint32_t>(cut[12] | cut[13] << 8 | cut[14] << 16 | cut[15] << 24)});
      }
      const bool found = !held.empty() && held[0].name == "RESET";
      const auto offsets = imagegen::fileOffsets(held);
      TempDir dir("cut");
      testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));

      Outcome r = run(dir.path, "l rom.bin");
      std::string expected = banner + (found ? "" : noTable);
      for (size_t k = 0; found && k < held.size(); ++k)
        expected += listLine(held[k].name, offsets[k], held[k].fileSize);
      EXPECT_EQ(r.out, expected) << row;
      EXPECT_EQ(r.status, found ? 0 : 1) << row;

      r = run(dir.path, "x rom.bin");
      EXPECT_EQ(r.err, "") << row;
      std::set<std::string> names = {"rom.bin"};
      for (size_t k = 0; found && k < held.size(); ++k) {
        names.insert(held[k].name);
        // The file's bytes as they lie in the image, zero past its end.
        std::vector<uint8_t> want = imagegen::build(image);
        want.resize(std::max<size_t>(want.size(), offsets[k] + held[k].fileSize), 0);
        want.erase(want.begin() + offsets[k] + held[k].fileSize, want.end());
        want.erase(want.begin(), want.begin() + offsets[k]);
        EXPECT_EQ(testfiles::readBytes(dir / held[k].name), want) << row << ": " << held[k].name;
      }
      EXPECT_EQ(testfiles::listFolder(dir.path), names) << row;
    }
  }
}

TEST(HostileTarvex, ResetAtEveryOffsetBelow16) {
  for (uint32_t at = 0; at < 16; ++at) {
    const std::string row = "RESET at offset " + std::to_string(at);
    imagegen::Image image = table({{"RESET", 0x20}, {"B", 4}}, at);
    image.imageSize = 0x100;
    TempDir dir("reset");
    testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));
    const Outcome r = run(dir.path, "x rom.bin");
    if (at == 0) {
      EXPECT_EQ(r.out,
                banner + copyText("RESET", 0, 0x20) + "ok!\n" + copyText("B", 0x20, 4) + "ok!\n")
          << row;
      EXPECT_EQ(r.status, 0) << row;
    } else {
      EXPECT_EQ(r.out, banner + noTable) << row << ": only multiples of 16 are looked at";
      EXPECT_EQ(r.status, 1) << row;
      EXPECT_EQ(testfiles::listFolder(dir.path), std::set<std::string>{"rom.bin"}) << row;
    }
    EXPECT_EQ(r.err, "") << row;
  }
}

TEST(HostileTarvex, A65536RecordTableHoldsTheFirst200) {
  std::vector<Entry> entries = {{"RESET", 0x10}};
  for (int k = 1; k < 65536; ++k) entries.push_back({"E" + std::to_string(k), 0x10});
  const imagegen::Image image = table(entries, 0x100000);
  TempDir dir("many");
  testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));

  Outcome r = run(dir.path, "l rom.bin");
  std::string expected = banner;
  for (int k = 0; k < 200; ++k) expected += listLine(entries[k].name, 0x10u * k, 0x10);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);

  r = run(dir.path, "x rom.bin");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(testfiles::listFolder(dir.path).size(), 201u) << "200 files and the image";
  EXPECT_EQ(testfiles::readBytes(dir / "E199"), imagegen::expectedFile(image, 199));
  EXPECT_FALSE(fs::exists(dir / "E200"));
}

// Sizes near 2^32 make offsets wrap. Listing prints them; extracting would write 4 GiB per
// entry, so the run gets a file size limit and such an entry fails like a full disk, the walk
// going on with the next entry.
TEST(HostileTarvex, SizesOf4GiBAndOffsetsThatWrap) {
  const imagegen::Image image =
      table({{"RESET", 0x40}, {"HUGE", 0xFFFFFFFFu}, {"AFTER", 0xFFFFFFF0u}, {"LAST", 1}});
  TempDir dir("huge");
  testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));

  Outcome r = run(dir.path, "l rom.bin");
  EXPECT_EQ(r.out, banner + listLine("RESET", 0, 0x40) + listLine("HUGE", 0x40, 0xFFFFFFFFu) +
                       listLine("AFTER", 0x40, 0xFFFFFFF0u) + listLine("LAST", 0x30, 1));
  EXPECT_EQ(r.status, 0);

  r = run(dir.path, "x rom.bin", "ulimit -f 2048 && trap '' XFSZ &&");
  EXPECT_EQ(r.out, banner + copyText("RESET", 0, 0x40) + "ok!\n" +
                       copyText("HUGE", 0x40, 0xFFFFFFFFu) + copyText("AFTER", 0x40, 0xFFFFFFF0u) +
                       copyText("LAST", 0x30, 1) + "ok!\n");
  EXPECT_EQ(r.err, "Failed:: File too large\nFailed:: File too large\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(testfiles::readBytes(dir / "LAST"), imagegen::expectedFile(image, 3))
      << "offset 0x30 after the wrap lies inside the image";
}

// Crafted names, each with the outcome it must get. The image runs in outer/work; nothing may
// change anywhere in outer but inside work, nor at the root of the file system.
TEST(HostileTarvex, CraftedNamesNeverWriteOutsideTheFolder) {
  struct Row {
    std::string name;
    bool written;
    const char* why;
  };
  const std::vector<Row> rows = {
      {"..", false, "the parent folder"},
      {".", false, "the folder itself"},
      {"../x", false, "climbs into the folder around"},
      {"../../x", false, "climbs out with POSIX separators"},
      {"..\\..\\x", false, "climbs out with Windows separators"},
      {"/x", false, "an absolute POSIX path"},
      {"/tmp/x", false, "an absolute path into a shared folder"},
      {"\\x", false, "the root of the current Windows drive"},
      {"C:\\x", false, "an absolute Windows path"},
      {"C:x", false, "a drive-relative Windows path"},
      {"Z:", false, "a bare drive (Wine's root)"},
      {"CON", false, "the console device"},
      {"nul.bin", false, "a device with an extension"},
      {"COM1", false, "a serial port"},
      {"lpt3.txt", false, "a printer port, lower case"},
      {"AUX .x", false, "a device with blanks before the dot"},
      {"x.bin:s", false, "an alternate data stream"},
      {std::string(10, '\xFF'), true, "ten 0xFF bytes and no terminator: a plain name"},
      {"\xFF\xFE\xFD", true, "high bytes of the ANSI code page"},
      {"GOOD", true, "an ordinary name after all the others"},
  };
  TempDir outer("names");
  const fs::path work = outer / "work";
  fs::create_directory(work);
  testfiles::writeText(outer / "sentinel", "user data beside the folder");
  std::vector<Entry> entries = {{"RESET", 0x40}};
  for (const Row& row : rows) entries.push_back({row.name, 8});
  const imagegen::Image image = table(entries, 0x400);
  testfiles::writeBytes(work / "rom.bin", imagegen::build(image));
  const auto offsets = imagegen::fileOffsets(entries);
  const auto outerBefore = tree(outer.path);
  const bool rootX = fs::exists("/x"), tmpX = fs::exists("/tmp/x");

  const Outcome r = run(work, "x rom.bin");
  std::string out = banner + copyText("RESET", 0, 0x40) + "ok!\n", err;
  std::set<std::string> names = {"rom.bin", "RESET"};
  for (size_t k = 0; k < rows.size(); ++k) {
    out += copyText(rows[k].name, offsets[k + 1], 8);
    if (rows[k].written) {
      out += "ok!\n";
      names.insert(rows[k].name);
      EXPECT_EQ(testfiles::readBytes(work / rows[k].name), imagegen::expectedFile(image, k + 1))
          << rows[k].why;
    } else {
      err += "Failed:: Invalid argument\n";
    }
  }
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(testfiles::listFolder(work), names);
  auto outerAfter = tree(outer.path);
  for (auto it = outerAfter.begin(); it != outerAfter.end();)
    it = it->first.rfind("work/", 0) == 0 ? outerAfter.erase(it) : std::next(it);
  for (auto it = outerAfter.begin(); it != outerAfter.end(); ++it) {
    ASSERT_TRUE(outerBefore.count(it->first)) << "new outside the folder: " << it->first;
    if (it->first != "work") {
      EXPECT_EQ(it->second, outerBefore.at(it->first)) << it->first;
    }
  }
  EXPECT_EQ(outerAfter.size(), outerBefore.size() - 1) << "only rom.bin was in work before";
  EXPECT_EQ(fs::exists("/x"), rootX);
  EXPECT_EQ(fs::exists("/tmp/x"), tmpX);
}

// What the program is given as the image.
TEST(HostileTarvex, ImageFilesOfEveryKind) {
  struct Row {
    const char* why;
    std::vector<uint8_t> bytes;
    bool folder;
    std::string out, err;
    int status;
  };
  const imagegen::Image big = imagegen::realistic("0160EC20011004", {0x3200, 0x8001}, 4194305);
  std::string bigList = banner;
  const auto offsets = imagegen::fileOffsets(big.entries);
  for (size_t k = 0; k < big.entries.size(); ++k)
    if (big.entries[k].name != "-")
      bigList += listLine(big.entries[k].name, offsets[k], big.entries[k].fileSize);
  const std::vector<Row> rows = {
      {"a 0-byte file has no table", {}, false, banner + noTable, "", 1},
      {"a 4194305-byte image is one byte over corvane's limit; tarvex reads it all",
       imagegen::build(big), false, bigList, "", 0},
      {"a folder named like an image",
       {},
       true,
       banner,
       "open ps2 rom file failed: Is a directory\n",
       1},
  };
  for (const Row& row : rows) {
    TempDir dir("kinds");
    if (row.folder)
      fs::create_directory(dir / "x.bin");
    else
      testfiles::writeBytes(dir / "x.bin", row.bytes);
    const Outcome r = run(dir.path, "l x.bin");
    EXPECT_EQ(r.out, row.out) << row.why;
    EXPECT_EQ(r.err, row.err) << row.why;
    EXPECT_EQ(r.status, row.status) << row.why;
    EXPECT_EQ(testfiles::listFolder(dir.path), std::set<std::string>{"x.bin"}) << row.why;
  }
}

}  // namespace

namespace {

// An entry named like the image itself. Writing it would truncate the image while it is still
// being read: the user's image is lost and every later entry comes out as zero bytes with
// "ok!". tarvex must refuse that one output file and go on.
TEST(HostileTarvex, AnEntryNamedLikeTheImageLeavesTheImageAlone) {
  const imagegen::Image image =
      table({{"RESET", 0x10000}, {"SCPH.bin", 0x40}, {"AFTER", 0x8000}}, 0x10000);
  const std::vector<uint8_t> bytes = imagegen::build(image);
  TempDir dir("self");
  testfiles::writeBytes(dir / "SCPH.bin", bytes);
  const Outcome r = run(dir.path, "x SCPH.bin");
  EXPECT_TRUE(testfiles::readBytes(dir / "SCPH.bin") == bytes)
      << "the image survives byte for byte";
  EXPECT_TRUE(testfiles::readBytes(dir / "AFTER") == imagegen::expectedFile(image, 2))
      << "later entries are read from the whole image";
  EXPECT_EQ(r.err.rfind("Failed:: ", 0), 0u) << "the entry is refused: " << r.err;
  EXPECT_EQ(r.status, 1);
}

// An output name that is already a symbolic link, say "ONE" pointing at a file beside the
// folder: opening it for writing follows the link and overwrites that file, outside the folder.
// tarvex must not write through it, and goes on with the next entry.
TEST(HostileTarvex, AnOutputNameThatIsALinkIsNotWrittenThrough) {
  TempDir outer("link");
  const fs::path work = outer / "work";
  fs::create_directory(work);
  testfiles::writeText(outer / "outside.txt", "the user's file beside the folder");
  fs::create_symlink("../outside.txt", work / "ONE");
  const imagegen::Image image = table({{"RESET", 0x40}, {"ONE", 0x10}, {"TWO", 0x10}});
  testfiles::writeBytes(work / "rom.bin", imagegen::build(image));
  const Outcome r = run(work, "x rom.bin");
  EXPECT_EQ(testfiles::readText(outer / "outside.txt"), "the user's file beside the folder");
  EXPECT_EQ(testfiles::readBytes(work / "TWO"), imagegen::expectedFile(image, 2));
  EXPECT_NE(r.err.find("Failed:: "), std::string::npos) << "the link is refused: " << r.err;
}

}  // namespace
