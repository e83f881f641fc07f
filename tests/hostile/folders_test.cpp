// Hostile BIOS folders: too many images, thousands of files that are no images, folders named
// like images, missing folders, and paths with blanks and characters outside ASCII, through
// the scan and every command that works on its list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

const imagegen::Image image = hostile::extractable({{"RESET", 0x40}, {"ONE", 100}, {"TWO", 0x30}});

std::string numbered(const char* prefix, int k, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%05d%s", prefix, k, suffix);
  return name;
}

TEST(HostileFolders, ScanLimitsAndWhatIsNoImage) {
  struct Row {
    const char* why;
    std::function<void(const std::string&)> fill;  // fills the folder
    size_t listed;
    bool tooMany;
  };
  const auto images = [](int count) {
    return [count](const std::string& folder) {
      for (int k = 0; k < count; ++k)
        hostile::writeBytes(hostile::join(folder, numbered("img", k, ".bin")),
                            imagegen::build(image));
    };
  };
  const std::vector<Row> rows = {
      {"51 images: the first 50 and the warning", images(51), 50, true},
      {"files named otherwise are not listed",
       [&](const std::string& folder) {
         images(2)(folder);
         for (int k = 0; k < 100; ++k)
           hostile::writeText(
               hostile::join(folder, numbered("note", k, k % 2 ? ".txt" : ".bin.txt")), "x");
       },
       2, false},
      // Half of them match "*.bin"; which 50 are listed is the folder search's order.
      {"10,000 files that are no images beside two images: 50 and the warning",
       [&](const std::string& folder) {
         images(2)(folder);
         for (int k = 0; k < 10000; ++k)
           hostile::writeText(hostile::join(folder, numbered("junk", k, k % 2 ? ".bin" : ".dat")),
                              std::to_string(k));
       },
       50, true},
      {"a folder named x.bin is not listed",
       [&](const std::string& folder) {
         images(1)(folder);
         platform::createFolder(hostile::join(folder, "x.bin"));
         hostile::writeBytes(hostile::join(hostile::join(folder, "x.bin"), "inner.bin"),
                             imagegen::build(image));
       },
       1, false},
  };
  for (const Row& row : rows) {
    TempDir bios("hostile-bios");
    row.fill(bios.str());
    const auto before = hostile::snapshot(bios.path);
    const auto start = std::chrono::steady_clock::now();
    const BiosScan scan = scanBiosFolder(bios.str() + platform::pathSeparator);
    std::printf("[ time ] scan, %s: %.3f s\n", row.why,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(scan.names.size(), row.listed) << row.why;
    EXPECT_EQ(scan.paths.size(), row.listed) << row.why;
    EXPECT_EQ(scan.tooMany, row.tooMany) << row.why;

    // Every command over the list: only images are identified, nothing is reported twice over,
    // and the folder is left as it was.
    size_t identified = 0;
    for (const std::string& path : scan.paths) {
      const Selection s = selectImage(path);
      identified += s.identified;
      EXPECT_TRUE(s.identified || s.error == "Error 2: Not a PS2 BIOS file!")
          << row.why << ": " << path;
    }
    const size_t images = static_cast<size_t>(
        std::count_if(scan.names.begin(), scan.names.end(),
                      [](const std::string& n) { return n.rfind("img", 0) == 0; }));
    EXPECT_EQ(identified, images) << row.why;
    EXPECT_EQ(findDuplicates(scan.paths).size(), images * (images - (images > 0)))
        << row.why << ": every ordered pair of the identical images, none of the rest";
    TempDir logFolder("hostile-log");
    const std::string log = hostile::join(logFolder.str(), "bioslist.txt");
    saveBiosLog(scan.paths, log);
    EXPECT_EQ(platform::fileExists(log), images > 0) << row.why << ": a log only of images";
    EXPECT_EQ(hostile::snapshot(bios.path), before) << row.why;
  }
}

// Settings files corvane may not change, and folders longer than the Windows buffer: a
// read-only "set.ini" is read and left as it is; on POSIX a long folder reads back whole.
TEST(HostileFolders, SettingsThatAreReadOnlyOrLong) {
  struct Row {
    const char* why;
    const char* before;  // the file's text, made read-only; null: no file
    std::string saved;   // the folder saved, then read back
    std::string readBack;
  };
  const std::string longFolder = "/srv/" + std::string(300, 'd') + "/";
  std::vector<Row> rows = {
      {"a read-only file", "[corvane]\r\nscreen=true\r\nbiosdir=/old/\r\n", "/new/", "/old/"},
  };
  if (!hostile::onWindows)
    rows.push_back({"a folder longer than 255 characters", nullptr, longFolder, longFolder});
  for (const Row& row : rows) {
    TempDir top("hostile-settings");
    const std::string settings = hostile::join(top.str(), "set.ini");
    if (row.before) {
      hostile::writeText(settings, row.before);
      fs::permissions(settings,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }
    saveSettings(settings, {0, row.saved});
    const Settings got = loadSettings(settings);
    EXPECT_EQ(got.biosDir, row.readBack) << row.why;
    if (row.before) {
      EXPECT_EQ(got.splashDisabled, 1) << row.why << ": still read";
      EXPECT_EQ(testfiles::readText(settings), row.before) << row.why << ": not replaced";
      fs::permissions(settings, fs::perms::owner_write, fs::perm_options::add);
    }
  }
}

TEST(HostileFolders, MissingFoldersAndFilesGivenAsFolders) {
  TempDir top("hostile-top");
  hostile::writeBytes(hostile::join(top.str(), "plain.bin"), imagegen::build(image));
  const std::string sep(1, platform::pathSeparator);
  for (const std::string& folder :
       {hostile::join(top.str(), "gone") + sep, hostile::join(top.str(), "plain.bin") + sep}) {
    const BiosScan scan = scanBiosFolder(folder);
    EXPECT_TRUE(scan.names.empty()) << folder;
    EXPECT_FALSE(scan.tooMany) << folder;
  }
}

// The path of a UTF-8 name as the file system's own (UTF-16 on Windows), whatever the code page.
fs::path utf8Path(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// Blanks and characters outside ASCII in the BIOS folder, the image names and the current
// folder: the list, the panel, Find Duplicates, Save LOG, the settings and Decompose all work.
// The files and folders are made by their Unicode names, so that on Windows a name the ANSI
// code page cannot hold (Japanese, emoji) is seen as the system holds it.
TEST(HostileFolders, PathsWithBlanksAndCharactersOutsideAscii) {
  struct Names {
    const char* why;
    std::string biosFolder, work, name, twin;
  };
  const Names rows[] = {
      {"accented Latin letters", "BIOS dumps \xC3\xA9t\xC3\xA9 #1 (copy)", "work dir \xC3\xB1",
       "r\xC3\xA9gion 1.bin", "twin \xC3\xA9.bin"},
      {"Japanese and emoji", "\xE3\x83\x90\xE3\x82\xA4\xE3\x82\xAA\xE3\x82\xB9",
       "\xE4\xBD\x9C\xE6\xA5\xAD \xF0\x9F\x93\x81", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E 1.bin",
       "\xF0\x9F\x98\x80 twin.bin"},
  };
  for (const Names& row : rows) {
    TempDir top("hostile-top");
    const std::string biosFolder = hostile::join(top.str(), row.biosFolder);
    const std::string work = hostile::join(top.str(), row.work);
    const std::string &name = row.name, &twin = row.twin;
    ASSERT_TRUE(fs::create_directory(top.path / utf8Path(row.biosFolder))) << row.why;
    ASSERT_TRUE(fs::create_directory(top.path / utf8Path(row.work))) << row.why;
    const std::vector<uint8_t> bytes = imagegen::build(image);
    for (const std::string& n : {name, twin})
      testfiles::writeBytes(top.path / utf8Path(row.biosFolder) / utf8Path(n), bytes);

    Session session;
    session.settingsPath = hostile::join(top.str(), "set.ini");
    session.settings = {1, withTrailingSeparator(biosFolder)};
    saveSettings(session.settingsPath, session.settings);
    session.settings = {};
    startUp(session);
    EXPECT_EQ(session.settings.biosDir, biosFolder + platform::pathSeparator)
        << row.why << ": the folder reads back as saved";
    EXPECT_EQ(session.settings.splashDisabled, 1);

    std::vector<std::string> listed;
    for (const ListRow& listRow : openMainWindow(session).rows) listed.push_back(listRow.name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{name, twin})) << row.why;
    const std::string path = session.settings.biosDir + name;
    const std::vector<std::string> biosPaths = biosPathsOf(session);
    EXPECT_NE(std::find(biosPaths.begin(), biosPaths.end(), path), biosPaths.end()) << row.why;
    const Selection s = selectImage(path);
    EXPECT_TRUE(s.identified) << row.why << ": " << s.error;
    EXPECT_EQ(s.info.Build, "01.20") << row.why;

    std::vector<std::string> messages;
    for (const Notice& notice : findDuplicatesInList(session).notices)
      messages.push_back(notice.text);
    std::sort(messages.begin(), messages.end());
    std::vector<std::string> expected = {"(" + name + ") is identical to (" + twin + ")",
                                         "(" + twin + ") is identical to (" + name + ")"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(messages, expected) << row.why;

    const std::string log = hostile::join(top.str(), "bioslist.txt");
    saveBiosLog(biosPaths, log);
    EXPECT_EQ(platform::readProfileString(log, name, "Build"), "01.20") << row.why;
    EXPECT_EQ(platform::readProfileString(log, twin, "Region"), "Europe") << row.why;

    ASSERT_TRUE(platform::copyFileNoOverwrite(hostile::builtExtractor(),
                                              hostile::join(work, platform::extractorName)));
    {
      const hostile::InFolder in(work);
      const DecomposeResult result = decomposeBios(path);
      EXPECT_EQ(result.outcome, DecomposeOutcome::Done)
          << row.why << ": " << decomposeNotice(result);
    }
    const fs::path folder = top.path / utf8Path(row.work) / utf8Path(name);
    for (size_t k = 0; k < image.entries.size(); ++k)
      EXPECT_EQ(testfiles::readBytes(folder / image.entries[k].name),
                imagegen::expectedFile(image, k))
          << row.why << ": " << image.entries[k].name;
    EXPECT_FALSE(fs::exists(folder / "rom.bin")) << row.why;
    EXPECT_EQ(testfiles::readBytes(top.path / utf8Path(row.biosFolder) / utf8Path(name)), bytes)
        << row.why << ": the image is untouched";
  }
}

#ifndef _WIN32
// A folder name may hold a line feed on POSIX. Saved as it is, the rest of the name becomes
// lines of their own in "set.ini", and the folder reads back as another folder. It must read
// back as itself or not at all, and change no other setting.
TEST(HostileFolders, AFolderNameWithALineFeedNeverReadsBackAsAnotherFolder) {
  TempDir top("hostile-top");
  const std::string parent = top.str() + "/a\n[corvane]\nscreen=true\nbiosdir=";
  const std::string folder = parent + "/b/";
  ASSERT_TRUE(platform::createFolder(parent) && platform::createFolder(parent + "/b"));
  const std::string settings = hostile::join(top.str(), "set.ini");
  saveSettings(settings, {0, folder});
  const Settings got = loadSettings(settings);
  EXPECT_TRUE(got.biosDir == folder || got.biosDir.empty()) << "read back as: " << got.biosDir;
  EXPECT_EQ(got.splashDisabled, 0);
}
#endif

// Image names that mean something in a profile file: brackets, '=', ';', a leading blank. The
// log keeps one section per image, named after it, that reads back with its entries, as with
// the Windows functions (a section name runs to its last ']', and names compare trimmed).
TEST(HostileFolders, LogSectionsOfImagesNamedWithProfileSyntax) {
  TempDir bios("hostile-bios");
  const std::vector<std::string> names = {"a]b.bin",   "[x].bin", "k=v.bin",  ";c.bin",
                                          " lead.bin", "#h.bin",  "plain.bin"};
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    paths.push_back(hostile::join(bios.str(), name));
    hostile::writeBytes(paths.back(), imagegen::build(image));
  }
  const std::string log = hostile::join(bios.str(), "bioslist.txt");
  saveBiosLog(paths, log);
  for (const std::string& name : names) {
    EXPECT_EQ(platform::readProfileString(log, name, "Build"), "01.20") << name;
    EXPECT_EQ(platform::readProfileString(log, name, "Integrity"), "0%") << name;
  }
  const std::string text = testfiles::readText(log);
  size_t headers = text.rfind('[', 0) == 0;
  for (size_t at = 0; (at = text.find("\n[", at)) != std::string::npos; ++at) ++headers;
  EXPECT_EQ(headers, names.size()) << "one section per image:\n" << text;
}

}  // namespace
