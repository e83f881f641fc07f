// tarvex run as a user runs it, in a fresh folder per case: its standard output and error are
// compared with golden texts, its exit status with the expected one, and the files it wrote
// with the generator's contents. TARVEX_CMD names the program (native or under Wine).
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

using imagegen::Entry;
using testfiles::TempDir;
using namespace tarvexrun;

TEST(TarvexCommandLine, ArgumentsAndCommandLetters) {
  struct Case {
    const char* why;
    std::string args;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"no arguments", "", 1, banner + usage},
      {"one argument", "x", 1, banner + usage},
      {"three arguments", "x rom.bin more", 1, banner + usage},
      {"an unknown command letter", "q rom.bin", 1, banner + usage},
      {"an empty command", "'' rom.bin", 1, banner + usage},
      {"compose does nothing, not even open the image", "c missing.bin", 1,
       banner + "Not support yet !\n"},
      {"compose in capitals", "C missing.bin", 1, banner + "Not support yet !\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Outcome r = run(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.why;
    EXPECT_EQ(r.out, c.out) << c.why;
    EXPECT_EQ(r.err, "") << c.why;
    EXPECT_EQ(testfiles::listFolder(dir.path).size(), 0u) << c.why;
  }
}

// A sample that looks like a real image, listed and extracted, against golden texts.
TEST(TarvexImages, RealisticImageListsAndExtractsAgainstGoldenTexts) {
  const imagegen::Image image = imagegen::realistic(
      "0160EC20011004", {0x3200, 0x8001, 0x1100, 0x6000, 0x2F0A, 0x4000, 0x10000}, 4194304);
  TempDir dir;
  testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));

  Outcome r = run(dir, "L rom.bin");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, testfiles::readText(std::string(GOLDEN_DIR) + "/list-realistic.txt"));
  EXPECT_EQ(r.err, "");

  r = run(dir, "X rom.bin");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, testfiles::readText(std::string(GOLDEN_DIR) + "/extract-realistic.txt"));
  EXPECT_EQ(r.err, "");
  std::set<std::string> expectedNames = {"rom.bin"};
  for (size_t k = 0; k < image.entries.size(); ++k) {
    const std::string& name = image.entries[k].name;
    if (name == "-") continue;
    expectedNames.insert(name);
    EXPECT_EQ(testfiles::readBytes(dir / name), imagegen::expectedFile(image, k)) << name;
  }
  EXPECT_EQ(testfiles::listFolder(dir.path), expectedNames) << "'-' entries are never written";
  EXPECT_EQ(testfiles::readBytes(dir / "ROMDIR").size(), 16 * (image.entries.size() + 1));
}

TEST(TarvexImages, ExtractedFilesMatchTheImage) {
  struct Case {
    const char* why;
    imagegen::Image image;
    std::string err;  // for every entry whose data run past the end of the image
  };
  imagegen::Image pastEnd = table({{"RESET", 0x20}, {"TAIL", 40000}}, 0x20);
  pastEnd.imageSize = 0x20 + 0x20 + 100;  // TAIL's data run far past the end
  const std::vector<Case> cases = {
      {"size 0 gives an empty file", table({{"RESET", 0x40}, {"EMPTY", 0}, {"C", 3}}), ""},
      {"an exact multiple of 16384 is copied in whole chunks",
       table({{"RESET", 0x40}, {"TWO", 32768}, {"C", 1}}, 0x20), ""},
      {"a chunk and a bit", table({{"RESET", 0x40}, {"BIG", 16385}, {"C", 1}}, 0x20), ""},
      {"data past the end are not made up: the file holds what the image holds", pastEnd,
       "Failed:: cut short by the end of the image\n"},
      {"RESET at offset 0 is itself a file", table({{"RESET", 0x30}, {"B", 0x10}}, 0), ""},
      {"a 10-letter name", table({{"RESET", 0x40}, {"ABCDEFGHIJ", 7}}, 0x50), ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    testfiles::writeBytes(dir / "rom.bin", imagegen::build(c.image));
    const Outcome r = run(dir, "x rom.bin");
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.why;
    EXPECT_EQ(r.err, c.err) << c.why;
    std::string expected = banner;
    const auto offsets = imagegen::fileOffsets(c.image.entries);
    for (size_t k = 0; k < c.image.entries.size(); ++k) {
      const Entry& e = c.image.entries[k];
      expected +=
          copyText(e.name, offsets[k], e.fileSize) + (k == 1 && !c.err.empty() ? "" : "ok!\n");
      EXPECT_EQ(testfiles::readBytes(dir / e.name), imagegen::expectedFile(c.image, k))
          << c.why << ": " << e.name;
    }
    EXPECT_EQ(r.out, expected) << c.why;
  }
}

TEST(TarvexSafety, AnOutputFileThatCannotBeCreatedIsSkipped) {
  TempDir dir;
  const imagegen::Image image = table({{"RESET", 0x40}, {"BLOCKED", 8}, {"AFTER", 8}});
  testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));
  std::filesystem::create_directory(dir / "BLOCKED");  // a folder where the file would go
  testfiles::writeText(dir / "BLOCKED" / "keep", "user data");
  const Outcome r = run(dir, "x rom.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, banner + copyText("RESET", 0, 0x40) + "ok!\n" + copyText("BLOCKED", 0x40, 8) +
                       copyText("AFTER", 0x50, 8) + "ok!\n")
      << "the walk goes on after the failure";
  EXPECT_EQ(r.err.rfind("Failed:: ", 0), 0u) << r.err;
  EXPECT_EQ(testfiles::readText(dir / "BLOCKED" / "keep"), "user data");
  EXPECT_EQ(testfiles::readBytes(dir / "AFTER"), imagegen::expectedFile(image, 2));
}

}  // namespace

namespace {

// Permissions do not stop root, so these rows run as an ordinary user: the test script runs
// them once more under a throwaway user id when it runs as root.
TEST(TarvexAsUser, ReadOnlyOutputsFoldersAndImages) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  const imagegen::Image image = table({{"RESET", 0x40}, {"LOCKED", 8}, {"AFTER", 8}});
  {
    TempDir dir;
    testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));
    testfiles::writeText(dir / "LOCKED", "keep me");
    std::filesystem::permissions(dir / "LOCKED", std::filesystem::perms::owner_read);
    const Outcome r = run(dir, "x rom.bin");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Failed:: Permission denied\n") << "an output file that exists read-only";
    EXPECT_EQ(testfiles::readText(dir / "LOCKED"), "keep me");
    EXPECT_EQ(testfiles::readBytes(dir / "AFTER"), imagegen::expectedFile(image, 2));
  }
  {
    TempDir dir;
    testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));
    std::filesystem::permissions(
        dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const Outcome r = run(dir, "x rom.bin");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "Failed:: Permission denied\nFailed:: Permission denied\nFailed:: Permission denied\n")
        << "a current folder that is not writable";
  }
  {
    TempDir dir;
    testfiles::writeBytes(dir / "rom.bin", imagegen::build(image));
    std::filesystem::permissions(dir / "rom.bin", std::filesystem::perms::none);
    const Outcome r = run(dir, "l rom.bin");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, "open ps2 rom file failed: Permission denied\n")
        << "an image the user may not read";
  }
}

}  // namespace
