// The settings file "set.ini": what each "screen" value means, "biosdir" used unchanged, the
// file written in its order, and defaults whenever there is nothing to read.
#include "ui/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "coreTest.h"
#include "testFiles.h"

namespace {

using testfiles::TempDir;

TEST(Settings, ReadingTheFile) {
  struct Case {
    const char* content;  // null: no file
    int splashDisabled;
    std::string biosDir;
    const char* why;
  };
  const Case cases[] = {
      {"[corvane]\r\nscreen=true\r\nbiosdir=C:\\bios\\\r\n", 1, "C:\\bios\\", "as written"},
      {"[corvane]\nscreen=t\n", 1, "", "a lower-case t alone disables the splash"},
      {"[corvane]\nscreen=TRUE\n", 0, "", "TRUE in capitals leaves the splash on"},
      {"[corvane]\nscreen=false\n", 0, "", "false"},
      {"[corvane]\nscreen=\n", 0, "", "an empty value"},
      {"[CORVANE]\nSCREEN=tomorrow\nBiosDir=/srv/bios\n", 1, "/srv/bios",
       "section and keys in any case; a folder without its trailing separator is used unchanged"},
      {"[other]\nscreen=true\nbiosdir=/x/\n", 0, "", "keys of another section"},
      {nullptr, 0, "", "no file: the defaults"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string ini = (dir / "set.ini").string();
    if (c.content) testfiles::writeText(ini, c.content);
    splashDisabled = 1 - c.splashDisabled;
    biosDir = "left over";
    loadSettings(ini);
    EXPECT_EQ(splashDisabled, c.splashDisabled) << c.why;
    EXPECT_EQ(biosDir, c.biosDir) << c.why;
  }
}

TEST(Settings, RoundTrip) {
  struct Case {
    int splashDisabled;
    std::string biosDir;
    std::string file;
  };
  const Case cases[] = {
      {1, "C:\\PS2\\BIOS\\", "[corvane]\r\nscreen=true\r\nbiosdir=C:\\PS2\\BIOS\\\r\n"},
      {0, "/home/user/bios/", "[corvane]\r\nscreen=false\r\nbiosdir=/home/user/bios/\r\n"},
      {0, "", "[corvane]\r\nscreen=false\r\nbiosdir=\r\n"},  // written even when empty
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string ini = (dir / "set.ini").string();
    splashDisabled = c.splashDisabled;
    biosDir = c.biosDir;
    saveSettings(ini);
    EXPECT_EQ(testfiles::readText(ini), c.file) << c.biosDir;
    splashDisabled = 1 - c.splashDisabled;
    biosDir = "changed";
    loadSettings(ini);
    EXPECT_EQ(splashDisabled, c.splashDisabled) << c.biosDir;
    EXPECT_EQ(biosDir, c.biosDir);
  }
}

TEST(Settings, SavingKeepsTheRestOfTheFile) {
  TempDir dir;
  const std::string ini = (dir / "set.ini").string();
  testfiles::writeText(
      ini, "; kept\r\n[window]\r\nx=10\r\n[corvane]\r\nscreen=false\r\nbiosdir=/old/\r\n");
  splashDisabled = 1;
  biosDir = "/new/";
  saveSettings(ini);
  EXPECT_EQ(testfiles::readText(ini),
            "; kept\r\n[window]\r\nx=10\r\n[corvane]\r\nscreen=true\r\nbiosdir=/new/\r\n");
}

TEST(Settings, NoPathMeansDefaultsAndNoFile) {
  splashDisabled = 1;
  biosDir = "x";
  loadSettings(std::string());
  EXPECT_EQ(splashDisabled, 0);
  EXPECT_EQ(biosDir, "");
  saveSettings(std::string());  // nothing to write to; must not write in the current folder
  EXPECT_FALSE(std::filesystem::exists("set.ini"));
}

TEST(Settings, LiveBesideTheProgram) {
  const std::string program = platform::programPath();
  const std::string folder = program.substr(0, program.find_last_of(platform::pathSeparator));
  EXPECT_EQ(settingsPath(), coretest::join(folder, "set.ini"));
}

}  // namespace
