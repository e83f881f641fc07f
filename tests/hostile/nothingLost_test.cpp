// Decompose and Save LOG never delete or overwrite a user's file. The current folder, the BIOS
// folder, the new folder and the log's folder are seeded with files named like the copies,
// the log, the settings and the extracted files; afterwards every one of them holds the same
// bytes as before, except what the command itself names: the extracted files in the new
// folder, and "bioslist.txt" in the log's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "analysis/decompose.h"
#include "hostileFiles.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "testFiles.h"
#include "ui/biosLog.h"
#include "ui/commands.h"

namespace {

namespace fs = std::filesystem;
using imagegen::Entry;
using testfiles::TempDir;
using Snapshot = std::map<std::string, std::vector<uint8_t>>;

// Decompose names the new folder after the image, extension included, so this one name stands for
// a file in the BIOS folder and for a folder under the current one.
const std::string imageName = "SCPH-1.bin";
const std::string extractor = platform::extractorName;

// Files of the user's that carry the names the commands use.
const std::vector<std::string> lookalikes = {"rom.bin",      "tarvex",  "tarvex.exe", "ONE",
                                             "bioslist.txt", "set.ini", "notes.txt"};

// The text holds both the name and the place, so a file overwritten by its namesake from another
// folder shows up as changed: the "set.ini" of the BIOS folder and that of the current folder
// differ.
std::vector<uint8_t> userBytes(const std::string& where, const std::string& name) {
  const std::string text = "the user's own " + name + " in " + where;
  return {text.begin(), text.end()};
}

// `folder` must exist already: writeBytes returns silently when it cannot open a file, and the
// case would then run without its seeds. A file of the same name is written over.
void seed(const std::string& folder, const std::string& where,
          const std::vector<std::string>& names) {
  for (const std::string& name : names)
    hostile::writeBytes(hostile::join(folder, name), userBytes(where, name));
}

// Takes its own copy of the snapshot, so the caller's stays whole. The match is on the start of
// the name: "data/bioslist.txt" drops the log and also "data/bioslist.txt/inner".
Snapshot without(Snapshot files, const std::string& prefix) {
  for (auto it = files.begin(); it != files.end();)
    it = it->first.rfind(prefix, 0) == 0 ? files.erase(it) : std::next(it);
  return files;
}

// The members depend on their order: each path is built from ones declared above it. The
// constructor makes only `current` and `bios`; `folder` and `image` are just paths until a row or
// the command creates something there.
struct Folders {
  TempDir top{"hostile-lost"};
  std::string current = hostile::join(top.str(), "current");
  std::string bios = hostile::join(top.str(), "bios");
  std::string folder = hostile::join(current, imageName);  // the new folder
  std::string image = hostile::join(bios, imageName);
  Folders() {
    platform::createFolder(current);
    platform::createFolder(bios);
  }
};

TEST(HostileNothingLost, Decompose) {
  struct Row {
    const char* why;
    std::vector<Entry> entries;
    // Runs after the lookalikes are seeded and before the first snapshot, so what it makes counts
    // as the user's.
    std::function<void(const Folders&)> prepare;  // what is in the new folder's place before
    DecomposeOutcome outcome;
    // These names are exempt from the byte comparison and may appear as new files. The set is
    // empty where Decompose must refuse, so nothing in the new folder may then change.
    std::set<std::string> extracted;  // the files the command may write in the new folder
  };
  // The entry "-" yields no file, which is why `usualNames` leaves it out and the check of the
  // contents skips it.
  const std::vector<Entry> usual = {{"RESET", 0x40}, {"ONE", 100}, {"-", 0x20}, {"TWO", 0x30}};
  const std::set<std::string> usualNames = {"RESET", "ONE", "TWO"};
  const auto nothing = [](const Folders&) {};
  const auto newFolderWith = [](std::vector<std::string> names) {
    // Captures the names by value, because the returned function runs long after the parameter is
    // gone.
    return [names](const Folders& f) {
      platform::createFolder(f.folder);
      seed(f.folder, "the new folder", names);
    };
  };
  const std::vector<Row> rows = {
      {"no folder yet", usual, nothing, DecomposeOutcome::Done, usualNames},
      {"the folder holds a note and earlier output, which is written over", usual,
       newFolderWith({"notes.txt", "ONE"}), DecomposeOutcome::Done, usualNames},
      {"the folder holds a rom.bin of the user's",
       usual,
       newFolderWith({"rom.bin", "notes.txt"}),
       DecomposeOutcome::CannotUseFolder,
       {}},
      {"the folder holds an extractor of the user's",
       usual,
       newFolderWith({extractor}),
       DecomposeOutcome::CannotUseFolder,
       {}},
      {"the folder holds a folder named rom.bin",
       usual,
       [](const Folders& f) {
         platform::createFolder(f.folder);
         platform::createFolder(hostile::join(f.folder, "rom.bin"));
         // The inner file shows that the contents of such a folder survive, not just the folder
         // itself.
         seed(hostile::join(f.folder, "rom.bin"), "a folder named rom.bin", {"inner"});
       },
       DecomposeOutcome::CannotUseFolder,
       {}},
      {"a file of the folder's name is in the current folder",
       usual,
       [](const Folders& f) { seed(f.current, "the current folder", {imageName}); },
       DecomposeOutcome::NameTaken,
       {}},
      {"the image's entries are named like the files around it",
       {{"RESET", 0x40}, {"set.ini", 9}, {"SCPH-1.bin", 11}, {"notes.txt", 12}},
       nothing,
       DecomposeOutcome::Done,
       {"RESET", "set.ini", "SCPH-1.bin", "notes.txt"}},
  };
  for (const Row& row : rows) {
    Folders f;
    const imagegen::Image image = hostile::extractable(row.entries);
    hostile::writeBytes(f.image, imagegen::build(image));
    seed(f.current, "the current folder", lookalikes);
    // A lookalike with the extractor's name has to go first, since the copy that follows does not
    // overwrite; the command needs the real program here.
    fs::remove(hostile::join(f.current, extractor));
    ASSERT_TRUE(platform::copyFileNoOverwrite(hostile::builtExtractor(),
                                              hostile::join(f.current, extractor)));
    // No lookalike is called "SCPH-1.bin", so the image written above is not replaced.
    seed(f.bios, "the BIOS folder", lookalikes);
    row.prepare(f);
    // Taken last, so the image, the extractor and all the seeded files are held to the comparison
    // below.
    const Snapshot before = hostile::snapshot(f.top.path);

    DecomposeResult result;
    {
      // The new folder is made under the current folder, so the command has to run from f.current
      // for the paths checked below to apply.
      const hostile::InFolder in(f.current);
      result = decomposeBios(f.image);
      // Asked before InFolder goes out of scope, to see where the command itself left the process.
      // fs::equivalent compares the folders rather than their spelling, so a temporary path
      // through a symbolic link still matches.
      EXPECT_TRUE(fs::equivalent(platform::currentFolder(), f.current)) << row.why;
    }
    EXPECT_EQ(result.outcome, row.outcome) << row.why;
    if (row.outcome == DecomposeOutcome::CannotUseFolder) {
      EXPECT_EQ(decomposeNotice(result), "Error 6: Cannot use folder " + imageName + "!")
          << row.why;
    }

    // Every file the user had is there with its bytes, but for the extracted names.
    const Snapshot after = hostile::snapshot(f.top.path);
    const std::string inFolder = "current/" + imageName + "/";
    for (const auto& [name, bytes] : before) {
      // With the usual entries "current/SCPH-1.bin/ONE" is exempt, but
      // "current/SCPH-1.bin/notes.txt" and "current/ONE" are still compared.
      const bool extractedName =
          name.rfind(inFolder, 0) == 0 && row.extracted.count(name.substr(inFolder.size()));
      if (extractedName) continue;
      // A lost file is reported and skipped, as after.at() would throw and end the test before the
      // other files are checked.
      if (!after.count(name)) {
        ADD_FAILURE() << row.why << ": lost " << name;
        continue;
      }
      EXPECT_EQ(after.at(name), bytes) << row.why << ": changed " << name;
    }
    // And nothing new but the folder and the extracted files.
    for (const auto& [name, bytes] : after) {
      if (before.count(name)) continue;
      // The folder's own name is accepted with or without a trailing slash. A leftover
      // "current/SCPH-1.bin/rom.bin" is in no row's extracted set and so fails.
      const bool allowed =
          name == "current/" + imageName || name == inFolder ||
          (name.rfind(inFolder, 0) == 0 && row.extracted.count(name.substr(inFolder.size())));
      EXPECT_TRUE(allowed) << row.why << ": left behind " << name;
    }
    for (size_t k = 0; row.outcome == DecomposeOutcome::Done && k < image.entries.size(); ++k)
      if (image.entries[k].name != "-") {
        // readBytes gives nullopt for a missing file, which equals no byte vector, so a missing
        // file cannot pass for an empty one.
        EXPECT_EQ(hostile::readBytes(hostile::join(f.folder, image.entries[k].name)),
                  imagegen::expectedFile(image, k))
            << row.why << ": " << image.entries[k].name;
      }
  }
}

// An image whose table names an entry "rom.bin", like the copy of the image that the extractor
// is reading: the extractor refuses that entry, so the copy is not cut short under it and later
// entries hold their data; the copy is then removed as the command's own, and the run is
// reported as incomplete.
TEST(HostileNothingLost, AnEntryNamedLikeTheImageCopy) {
  // Nothing is seeded here, so the new folder starts out absent and whatever is in it afterwards
  // came from the command.
  Folders f;
  const imagegen::Image image =
      hostile::extractable({{"RESET", 0x10000}, {"rom.bin", 0x40}, {"AFTER", 0x8000}});
  hostile::writeBytes(f.image, imagegen::build(image));
  ASSERT_TRUE(platform::copyFileNoOverwrite(hostile::builtExtractor(),
                                            hostile::join(f.current, extractor)));
  const hostile::InFolder in(f.current);
  EXPECT_EQ(decomposeBios(f.image).outcome, DecomposeOutcome::Incomplete)
      << "the refused entry makes the extraction incomplete, which is reported";
  // Index 2 is AFTER, counted in the order of the entries above.
  EXPECT_TRUE(hostile::readBytes(hostile::join(f.folder, "AFTER")) ==
              imagegen::expectedFile(image, 2))
      << "later entries hold their data";
  EXPECT_TRUE(hostile::readBytes(f.image) == imagegen::build(image)) << "the image is untouched";
  EXPECT_EQ(hostile::snapshot(f.folder).size(), 2u) << "RESET and AFTER, no copy left";
}

TEST(HostileNothingLost, SaveLog) {
  struct Row {
    const char* why;
    std::function<void(const std::string& logFolder)> prepare;
    // What must be at the log's path afterwards; it selects the checks at the end of the loop.
    // NoFile means that a folder still stands there.
    enum { Written, KeptAsItWas, NoFile } log;
  };
  const std::vector<Row> rows = {
      {"the log's folder holds an old log, settings and notes",
       [](const std::string& d) {
         seed(d, "the log's folder", {"bioslist.txt", "set.ini", "notes.txt", "bioslist.txt.bak"});
       },
       Row::Written},
      {"a read-only log is neither replaced nor deleted",
       [](const std::string& d) {
         seed(d, "the log's folder", {"bioslist.txt"});
         fs::permissions(hostile::join(d, "bioslist.txt"),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       Row::KeptAsItWas},
      {"a folder named bioslist.txt is kept with what it holds",
       [](const std::string& d) {
         platform::createFolder(hostile::join(d, "bioslist.txt"));
         seed(hostile::join(d, "bioslist.txt"), "a folder named bioslist.txt", {"inner"});
       },
       Row::NoFile},
  };
  const imagegen::Image good = hostile::extractable({{"RESET", 0x40}, {"ONE", 100}});
  imagegen::Image tricky = good;  // record bytes that hold line feeds and brackets
  // The literal has 13 characters; the explicit count of 14 also takes its closing null. Without
  // the count the string would stop at 13.
  tricky.versions[0].text = std::string("\n[\n]E\n[x]\n=\n[", 14);
  for (const Row& row : rows) {
    Folders f;
    // A folder apart from the current and the BIOS folder, so that a file written to either of
    // those by mistake is noticed.
    const std::string logFolder = hostile::join(f.top.str(), "data");
    platform::createFolder(logFolder);
    // The tricky image sits between two good ones, so lines that escaped its section could disturb
    // a neighbour's.
    const std::vector<std::string> names = {"a.bin", "b tricky.bin", "c.bin"};
    hostile::writeBytes(hostile::join(f.bios, names[0]), imagegen::build(good));
    hostile::writeBytes(hostile::join(f.bios, names[1]), imagegen::build(tricky));
    hostile::writeBytes(hostile::join(f.bios, names[2]), imagegen::build(good));
    seed(f.bios, "the BIOS folder", lookalikes);
    seed(f.current, "the current folder", lookalikes);
    row.prepare(logFolder);
    const Snapshot before = hostile::snapshot(f.top.path);

    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(hostile::join(f.bios, n));
    {
      const hostile::InFolder in(f.current);
      saveBiosLog(paths, hostile::join(logFolder, "bioslist.txt"));
    }
    // The log is taken out of both snapshots, since it may change; its own checks follow below.
    const Snapshot after = without(hostile::snapshot(f.top.path), "data/bioslist.txt");
    for (const auto& [name, bytes] : without(before, "data/bioslist.txt")) {
      if (!after.count(name)) {
        ADD_FAILURE() << row.why << ": lost " << name;
        continue;
      }
      EXPECT_EQ(after.at(name), bytes) << row.why << ": changed " << name;
    }
    // Every earlier name was looked up above, so equal counts mean that no new name has appeared.
    EXPECT_EQ(after.size(), without(before, "data/bioslist.txt").size())
        << row.why << ": nothing left behind beside the log";
    const std::string log = hostile::join(logFolder, "bioslist.txt");
    // Needs a check of its own: this name begins with the prefix that without() drops, so the
    // comparison above does not see it.
    EXPECT_FALSE(fs::exists(log + ".lock")) << row.why << ": no lock file beside the log";
    EXPECT_EQ(platform::fileExists(log), row.log != Row::NoFile) << row.why;
    if (row.log == Row::NoFile) {
      // Read from the unfiltered snapshot, which still has the names under the log's path.
      EXPECT_EQ(before.at("data/bioslist.txt/inner"),
                hostile::readBytes(hostile::join(log, "inner")));
      continue;
    }
    if (row.log == Row::KeptAsItWas) {
      EXPECT_EQ(hostile::readBytes(log), before.at("data/bioslist.txt")) << row.why;
      // Gives back the write permission that the row took away, as a read-only file can resist
      // deletion on Windows.
      fs::permissions(log, fs::perms::owner_write, fs::perm_options::add);
      continue;
    }
    // The line breaks of the tricky record stay inside its own section.
    for (const std::string& n : {names[0], names[2]}) {
      EXPECT_EQ(platform::readProfileString(log, n, "Build"), "01.20") << row.why << ": " << n;
      EXPECT_EQ(platform::readProfileString(log, n, "Integrity"), "0%") << row.why << ": " << n;
    }
  }
}

}  // namespace
