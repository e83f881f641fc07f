// Hostile image files in the BIOS folder, and files that change between the folder scan and a
// command: each gets its clear message on selection, is left out of Find Duplicates and Save
// LOG without disturbing the good images, and Decompose of it does nothing but say why.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "analysis/decompose.h"
#include "analysis/duplicates.h"
#include "hostileFiles.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "testFiles.h"
#include "ui/biosList.h"
#include "ui/biosLog.h"
#include "ui/commands.h"
#include "ui/settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

const std::vector<uint8_t> goodImage =
    imagegen::build(hostile::extractable({{"RESET", 0x40}, {"ONE", 0x30}}));

std::vector<uint8_t> imageOfSize(uint32_t size) {
  imagegen::Image image;
  image.versions.push_back({0x100, "0160AC20021115", imagegen::MarkerForm::B, 0x11});
  image.imageSize = size;
  return imagegen::build(image);
}

// A file of `size` bytes that takes no room: all but a version record near its start is a hole.
void sparseImage(const std::string& path, uint64_t size) {
  hostile::writeBytes(path, imageOfSize(0x200));
  fs::resize_file(path, size);
}

// Takes away the right to read `path` for the rest of the case: its mode on POSIX (no use
// for root), an open handle that shares nothing on Windows. False when that cannot be done.
struct Unreadable {
#ifdef _WIN32
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool make(const std::string& path) {
    handle = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  }
  void release() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
  ~Unreadable() { release(); }
#else
  bool make(const std::string& path) { return geteuid() != 0 && chmod(path.c_str(), 0) == 0; }
  void release() {}
#endif
};

struct BiosFolder {
  TempDir dir{"hostile-bios"};
  std::string path(const std::string& name) const { return hostile::join(dir.str(), name); }
};

// The messages of Find Duplicates for the good image and its twin, in the order of `paths`.
std::vector<std::string> twinMessages(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& i : names)
    for (const std::string& j : names)
      if (i != j && (i == "good.bin" || i == "twin.bin") && (j == "good.bin" || j == "twin.bin"))
        out.push_back("(" + i + ") is identical to (" + j + ")");
  return out;
}

TEST(HostileImages, FilesThatAreNoImageOrChangeAfterTheScan) {
  struct Row {
    const char* why;
    std::vector<uint8_t> atScan;                        // x.bin when the folder is scanned
    std::function<bool(const std::string&)> afterScan;  // then this; false: row cannot run here
    std::string selectError;                            // "" when identified
    std::optional<DecomposeOutcome> decompose;          // checked when set
  };
  Unreadable unreadable;
  const auto keep = [](const std::string&) { return true; };
  const std::vector<Row> rows = {
      {"a 0-byte file", {}, keep, "Error 2: Not a PS2 BIOS file!", {}},
      {"a 4 MiB file of zero bytes",
       std::vector<uint8_t>(4194304, 0),
       keep,
       "Error 2: Not a PS2 BIOS file!",
       {}},
      {"an image of exactly 4194304 bytes", imageOfSize(4194304), keep, "", {}},
      {"an image of 4194305 bytes is refused",
       imageOfSize(4194305),
       keep,
       "Error 1: Filesize over 4096kb!\n\nNot a PS2 BIOS file!",
       {}},
      {"2^32 + 1 bytes: a 32-bit size would read 1",
       {},
       [](const std::string& p) { return sparseImage(p, (1ull << 32) + 1), true; },
       "Error 1: Filesize over 4096kb!\n\nNot a PS2 BIOS file!",
       {}},
      {"2^32 + 4 MiB: a 32-bit size would read exactly the limit",
       {},
       [](const std::string& p) { return sparseImage(p, (1ull << 32) + 4194304), true; },
       "Error 1: Filesize over 4096kb!\n\nNot a PS2 BIOS file!",
       {}},
      {"2^31 + 1 bytes: a signed 32-bit size would be negative",
       {},
       [](const std::string& p) { return sparseImage(p, (1ull << 31) + 1), true; },
       "Error 1: Filesize over 4096kb!\n\nNot a PS2 BIOS file!",
       {}},
      {"deleted after the scan", goodImage, [](const std::string& p) { return fs::remove(p); },
       "Error 3: BIOS file deleted?", DecomposeOutcome::ImageMissing},
      {"replaced by a folder after the scan", goodImage,
       [](const std::string& p) { return fs::remove(p) && platform::createFolder(p); },
       "Error 3: BIOS file deleted?", DecomposeOutcome::ImageMissing},
      {"grown past the limit after the scan",
       goodImage,
       [](const std::string& p) { return hostile::writeBytes(p, imageOfSize(5000000)), true; },
       "Error 1: Filesize over 4096kb!\n\nNot a PS2 BIOS file!",
       {}},
      {"emptied after the scan",
       goodImage,
       [](const std::string& p) { return hostile::writeBytes(p, {}), true; },
       "Error 2: Not a PS2 BIOS file!",
       {}},
      {"unreadable after the scan",
       goodImage,
       [&](const std::string& p) { return unreadable.make(p); },
       "Error 3: BIOS file deleted?",
       {}},
  };
  for (const Row& row : rows) {
    BiosFolder bios;
    hostile::writeBytes(bios.path("good.bin"), goodImage);
    hostile::writeBytes(bios.path("twin.bin"), goodImage);
    hostile::writeBytes(bios.path("x.bin"), row.atScan);
    const BiosScan scan = scanBiosFolder(bios.dir.str() + platform::pathSeparator);
    ASSERT_EQ(scan.names.size(), 3u) << row.why;
    const std::string x = bios.path("x.bin");
    if (!row.afterScan(x)) {
      std::printf("[ note ] row not run on this system (permissions do not apply): %s\n", row.why);
      continue;
    }

    const Selection selection = selectImage(x);
    EXPECT_EQ(selection.error, row.selectError) << row.why;
    EXPECT_EQ(selection.identified, row.selectError.empty()) << row.why;
    EXPECT_EQ(findDuplicates(scan.paths), twinMessages(scan.names))
        << row.why << ": the good pair is still found, nothing said of x.bin";

    TempDir logFolder("hostile-log");
    const std::string log = hostile::join(logFolder.str(), "bioslist.txt");
    saveBiosLog(scan.paths, log);
    for (const char* name : {"good.bin", "twin.bin"})
      EXPECT_EQ(platform::readProfileString(log, name, "Build"), "01.20")
          << row.why << ": " << name;
    EXPECT_EQ(platform::readProfileString(log, "x.bin", "Filesize") != "", row.selectError.empty())
        << row.why << ": only an identified image gets a section";

    if (row.decompose) {
      TempDir work("hostile-work");
      ASSERT_TRUE(platform::copyFileNoOverwrite(
          hostile::builtExtractor(), hostile::join(work.str(), platform::extractorName)));
      const auto before = hostile::snapshot(work.path);
      const hostile::InFolder in(work.str());
      const DecomposeResult result = decomposeBios(x);
      EXPECT_EQ(result.outcome, *row.decompose) << row.why;
      EXPECT_EQ(decomposeNotice(result), "Error 3: BIOS file deleted?") << row.why;
      EXPECT_EQ(hostile::snapshot(work.path), before) << row.why << ": nothing made or removed";
    }
    unreadable.release();
  }
}

#ifndef _WIN32
// A named pipe put in place of a listed image blocks a plain open until someone writes to it,
// and with it the whole window. Each command runs in a child that must end within seconds.
TEST(HostileImages, APipeInPlaceOfAnImageDoesNotHang) {
  BiosFolder bios;
  hostile::writeBytes(bios.path("good.bin"), goodImage);
  hostile::writeBytes(bios.path("x.bin"), goodImage);
  const BiosScan scan = scanBiosFolder(bios.dir.str() + "/");
  const std::string x = bios.path("x.bin");
  ASSERT_TRUE(fs::remove(x) && mkfifo(x.c_str(), 0600) == 0);
  TempDir logFolder("hostile-log");
  const std::string log = hostile::join(logFolder.str(), "bioslist.txt");
  const std::string settings = hostile::join(logFolder.str(), "set.ini");
  ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
  const std::vector<std::pair<const char*, std::function<bool()>>> commands = {
      {"the start, with settings that are a pipe",
       [&] {
         const Settings got = loadSettings(settings);
         return got.splashDisabled == 0 && got.biosDir.empty();
       }},
      {"saving settings that are a pipe",
       [&] {
         return saveSettings(settings, {1, "/x/"}), true;
       }},
      {"selection", [&] { return selectImage(x).error == "Error 3: BIOS file deleted?"; }},
      {"Find Duplicates", [&] { return findDuplicates(scan.paths).empty(); }},
      {"Save LOG", [&] { return saveBiosLog(scan.paths, log), true; }},
      {"Decompose", [&] { return decomposeBios(x).outcome == DecomposeOutcome::ImageMissing; }},
  };
  for (const auto& [name, command] : commands) {
    const pid_t child = fork();
    if (child == 0) {
      alarm(5);
      _exit(command() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << name << " hangs on a pipe";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": wrong outcome";
  }
}
#endif

}  // namespace
