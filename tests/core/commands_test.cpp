// The commands both shells call: the texts they get back, and the program-wide state they
// change (settings saved beside the program, the list's paths).
#include "ui/commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "coreTest.h"
#include "testFiles.h"
#include "ui/settings.h"
#include "ui/texts.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

// This program keeps its own folder: the commands write set.ini and bioslist.txt there.
struct Commands : ::testing::Test {
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    fs::remove(settingsPath());
    fs::remove(fs::path(settingsPath()).parent_path() / "bioslist.txt");
    splashDisabled = 0;
    biosDir.clear();
    biosPaths.clear();
  }
};

TEST_F(Commands, SelectionTexts) {
  TempDir dir;
  testfiles::writeBytes(dir / "good.bin",
                        coretest::imageWith({{0x100, "0120EC20001213"}}, 4194304));
  testfiles::writeBytes(dir / "big.bin", std::vector<uint8_t>(5000000, 0));
  testfiles::writeBytes(dir / "zeros.bin", std::vector<uint8_t>(4194304, 0));
  struct Case {
    const char* name;
    bool identified;
    const char* error;
  };
  const Case cases[] = {
      {"good.bin", true, ""},
      {"big.bin", false, "Error 1: Filesize over 4096kb!\n\nNot a PS2 BIOS file!"},
      {"zeros.bin", false, "Error 2: Not a PS2 BIOS file!"},
      {"deleted.bin", false, "Error 3: BIOS file deleted?"},
  };
  for (const Case& c : cases) {
    const Selection s = selectImage((dir / c.name).string());
    EXPECT_EQ(s.identified, c.identified) << c.name;
    EXPECT_EQ(s.error, c.error) << c.name;
  }
  const Selection good = selectImage((dir / "good.bin").string());
  const std::vector<std::string> shown = {"01.20", "EUROPE ", "CONSOLE", "2000",
                                          "12",    "13",      "4194304", "100%"};
  const std::vector<std::string> labels = {
      "Build #:", "Region:", "Machine:", "Year:", "Month:", "Day:", "Filesize:", "Integrity:"};
  for (int k = 0; k < panelFieldCount; ++k) {
    EXPECT_EQ(good.info.*panelFields[k].text, shown[k]) << "field " << k << ", panel wording";
    EXPECT_EQ(panelFields[k].label, labels[k]) << "field " << k;
  }
}

TEST_F(Commands, FolderChangeRefreshAndSplashAreSaved) {
  TempDir dir;
  testfiles::writeText(dir / "one.bin", "x");
  const std::string folder = dir.str() + platform::pathSeparator;

  EXPECT_TRUE(refreshList().names.empty()) << "no folder chosen yet";
  const BiosScan scan = changeBiosDir(folder);
  EXPECT_EQ(scan.names, std::vector<std::string>{"one.bin"});
  EXPECT_EQ(biosPaths, std::vector<std::string>{folder + "one.bin"});
  EXPECT_TRUE(toggleSplashDisabled());
  biosDir.clear();
  splashDisabled = 0;
  startUp();
  EXPECT_EQ(biosDir, folder) << "saved beside the program and read back at start-up";
  EXPECT_EQ(splashDisabled, 1);
  EXPECT_FALSE(toggleSplashDisabled());
  startUp();
  EXPECT_EQ(splashDisabled, 0);

  testfiles::writeText(dir / "two.bin", "x");
  EXPECT_EQ(refreshList().names.size(), 2u) << "a refresh scans again";
  EXPECT_EQ(biosPaths.size(), 2u);
}

TEST_F(Commands, DuplicatesLogAndDecomposeWorkOnTheList) {
  TempDir dir, work;
  const std::vector<uint8_t> image = coretest::imageWith({{0x100, "0120EC20001213"}}, 8192);
  testfiles::writeBytes(dir / "a.bin", image);
  testfiles::writeBytes(dir / "b.bin", image);
  changeBiosDir(dir.str() + platform::pathSeparator);
  const std::string first = biosPaths[0].substr(biosPaths[0].size() - 5);
  const std::string second = biosPaths[1].substr(biosPaths[1].size() - 5);
  EXPECT_EQ(findDuplicatesInList(),
            (std::vector<std::string>{"(" + first + ") is identical to (" + second + ")",
                                      "(" + second + ") is identical to (" + first + ")"}));
  saveLog();
  const fs::path log = fs::path(settingsPath()).parent_path() / "bioslist.txt";
  EXPECT_NE(testfiles::readText(log).find("[" + first + "]"), std::string::npos);

  const coretest::InFolder in(work.str());  // no extractor here or beside this program
  EXPECT_EQ(decomposeSelected(biosPaths[0]),
            texts::fill(texts::error5Format, platform::extractorName));
}

}  // namespace
