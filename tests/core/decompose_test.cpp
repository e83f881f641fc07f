// Decompose: the extractor run on a copy of the image in a folder named after it, the copies
// removed afterwards, the current folder restored, and the outcomes when something is missing
// or in the way. Nothing but the command's own copies is ever deleted.
#include "analysis/decompose.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "coreTest.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "testFiles.h"
#include "ui/commands.h"

namespace {

namespace fs = std::filesystem;
using imagegen::Entry;
using testfiles::TempDir;

// Each case lays out two temporary folders: one holds a generated image, the other serves as the
// current folder and usually gets an extractor. decomposeBios then runs there through the
// fixture's run, and the case checks the outcome, the text of the box, and what the folders hold
// afterwards. The output belongs in a folder under the current one that bears the image's full
// file name. Cases that expect a refusal compare a snapshot taken before the run with one taken
// after it, so a stray copy or deletion shows up.
const std::string imageName = "SCPH-1.bin";
// The name differs by platform, so cases build paths and messages from this constant instead of
// spelling it out.
const std::string extractor = platform::extractorName;

// GoogleTest makes a new fixture for each case, so cases share no files. A case that loops over
// rows keeps the same folders for all its rows and has to clear the output folder itself.
struct Decompose : ::testing::Test {
  TempDir work{"work"}, bios{"bios"};
  // The entry named "-" takes up space in the image but must give no file, so a full extraction
  // leaves exactly RESET, ONE and TWO.
  imagegen::Image image =
      coretest::extractable({{"RESET", 0x40}, {"ONE", 100}, {"-", 0x20}, {"TWO", 0x30}});
  // This and the folder below are built from the temporary folders above, so they have to be
  // declared after them: members are initialised in order of declaration.
  std::string imagePath = (bios / imageName).string();
  // This is where output goes when the run starts in the work folder. A run started elsewhere
  // makes its folder elsewhere.
  fs::path folder = work / imageName;

  void SetUp() override { testfiles::writeBytes(imagePath, imagegen::build(image)); }
  // The copy refuses to overwrite, so call this once per folder and only when the folder exists. A
  // failed assertion here leaves just this helper; the calling case goes on.
  void placeExtractor(const fs::path& where) {
    ASSERT_TRUE(
        platform::copyFileNoOverwrite(coretest::builtExtractor(), (where / extractor).string()));
  }
  // The current folder is read after the switch and compared while the guard is still alive. The
  // check therefore covers decomposeBios itself; after the guard's own restoring it would prove
  // nothing.
  DecomposeResult run(const fs::path& current) {
    const coretest::InFolder in(current.string());
    const std::string before = platform::currentFolder();
    DecomposeResult result = decomposeBios(imagePath);
    // Equivalence asks whether both paths lead to the same folder, so a different spelling of the
    // path is no failure.
    EXPECT_TRUE(fs::equivalent(platform::currentFolder(), before))
        << "the current folder is restored";
    return result;
  }
  // Compares against the fixture's own image, so it suits only cases that leave that image in
  // place. Since the whole listing must match, a leftover rom.bin or extractor copy fails it as
  // surely as a missing file.
  void expectExtracted() {
    std::set<std::string> names;
    for (size_t k = 0; k < image.entries.size(); ++k) {
      const Entry& e = image.entries[k];
      // The index still counts skipped entries, because expectedFile looks up an entry by its
      // position in the image.
      if (e.name == "-") continue;
      names.insert(e.name);
      EXPECT_EQ(testfiles::readBytes(folder / e.name), imagegen::expectedFile(image, k)) << e.name;
    }
    EXPECT_EQ(testfiles::listFolder(folder), names) << "the extracted files and nothing else";
  }
};

TEST_F(Decompose, ExtractsIntoAFolderNamedAfterTheImage) {
  placeExtractor(work.path);
  const DecomposeResult first = run(work.path);
  EXPECT_EQ(first.outcome, DecomposeOutcome::Done);
  EXPECT_EQ(decomposeNotice(first), "");
  EXPECT_EQ(first.folder, imageName) << "the folder keeps the .bin extension";
  expectExtracted();
  // The extractor in the current folder is the user's and must survive; only the copy inside the
  // output folder is removed.
  EXPECT_EQ(testfiles::listFolder(work.path), (std::set<std::string>{extractor, imageName}));
  EXPECT_EQ(testfiles::readBytes(imagePath), imagegen::build(image)) << "the image is untouched";
}

// A folder used before is used again: what it extracted before is written over, and copies an
// earlier run left behind (byte-identical to ours) count as this run's own.
TEST_F(Decompose, AReusedFolder) {
  struct Case {
    const char* why;
    // Runs once the output folder has been removed, and has to leave it in the state the row
    // describes.
    std::function<void()> before;
  };
  const Case cases[] = {
      {"the same image again, a file changed by the user",
       [&] {
         EXPECT_EQ(run(work.path).outcome, DecomposeOutcome::Done);
         // The changed text makes the second run prove that it writes over old output: had ONE
         // been left alone, its bytes would differ from the image's.
         testfiles::writeText(folder / "ONE", "changed by the user");
       }},
      {"leftover copies of an earlier run",
       [&] {
         fs::create_directory(folder);
         placeExtractor(folder);
         // rom.bin is the name the image's copy takes inside the folder. Here it matches the image
         // byte for byte; a rom.bin with other contents stops the command instead, as
         // ForeignFilesInTheFolderStopIt shows.
         fs::copy_file(imagePath, folder / "rom.bin");
       }},
  };
  // Placed once, outside the loop, since the rows clear only the output folder and a second
  // placing would fail.
  placeExtractor(work.path);
  for (const Case& c : cases) {
    fs::remove_all(folder);
    c.before();
    EXPECT_EQ(run(work.path).outcome, DecomposeOutcome::Done) << c.why;
    expectExtracted();
  }
}

TEST_F(Decompose, AFileTheExtractorWroteOverACopyIsKept) {
  ASSERT_TRUE(platform::copyFileNoOverwrite(coretest::builtProgram(CORVANE_FAKE_EXTRACTOR),
                                            (work / extractor).string()));
  EXPECT_EQ(run(work.path).outcome, DecomposeOutcome::Done);
  EXPECT_EQ(testfiles::readText(folder / "rom.bin"), "written by the extractor")
      << "it no longer holds the copy: it is the user's";
  EXPECT_EQ(testfiles::listFolder(folder), std::set<std::string>{"rom.bin"})
      << "the extractor copy is gone";
}

TEST_F(Decompose, NoExtractorAnywhere) {
  const std::string program = platform::programPath();
  // A program found there would be used, and the case would then fail for a reason unrelated to
  // what it tests.
  ASSERT_FALSE(fs::exists(fs::path(program).parent_path() / extractor))
      << "a leftover extractor beside the test program";
  const std::string message = "Error 5: " + extractor + " not found!";
  DecomposeResult result = run(work.path);
  EXPECT_EQ(result.outcome, DecomposeOutcome::ExtractorNotFound);
  EXPECT_EQ(decomposeNotice(result), message);
  EXPECT_TRUE(testfiles::listFolder(work.path).empty()) << "no folder is left behind";

  // A folder of that name that holds earlier output stays as it is.
  fs::create_directory(folder);
  testfiles::writeText(folder / "ONE", "earlier output");
  const auto before = testfiles::snapshot(work.path);
  result = run(work.path);
  EXPECT_EQ(decomposeNotice(result), message);
  EXPECT_EQ(testfiles::snapshot(work.path), before);
  EXPECT_EQ(testfiles::readBytes(imagePath), imagegen::build(image));
}

TEST_F(Decompose, ExtractorBesideTheProgram) {
  const fs::path beside = fs::path(platform::programPath()).parent_path() / extractor;
  fs::copy_file(coretest::builtExtractor(), beside, fs::copy_options::overwrite_existing);
  // The guard removes the extractor however the case ends. Left behind, it would break
  // NoExtractorAnywhere, which needs the program's folder to have none.
  struct Remove {
    fs::path path;
    ~Remove() { fs::remove(path); }
  } remove{beside};
  EXPECT_EQ(run(work.path).outcome, DecomposeOutcome::Done);
  expectExtracted();
  // The extractor is not left in the current folder either: only the output folder appears.
  EXPECT_EQ(testfiles::listFolder(work.path), (std::set<std::string>{imageName}));
}

// Anything but a real folder under the folder's name is refused with its own box, and left as
// it is: nothing is copied, run, deleted or written through a link.
TEST_F(Decompose, SomethingElseUnderTheFoldersName) {
  const std::string notice = "Error 9: Cannot make folder " + imageName +
                             "!\n\nA file or link of that name is in the way.";
  // The link's target lies outside the work folder, so anything written through the link shows up
  // here.
  TempDir elsewhere{"elsewhere"};
  struct Case {
    const char* why;
    std::function<bool()> put;  // false: this system cannot make it
  };
  const Case cases[] = {
      {"a file",
       [&] {
         testfiles::writeText(folder, "the user's file");
         return true;
       }},
      {"a link to a folder",
       [&] {
         // The overload with an error code does not throw where links are not permitted, which
         // lets the row be skipped with a note.
         std::error_code error;
         fs::create_directory_symlink(elsewhere.path, folder, error);
         return !error;
       }},
      {"a link that leads nowhere",
       [&] {
         std::error_code error;
         // A link to nothing is the awkward row: a check that follows links reports that nothing
         // exists, though the name is taken.
         fs::create_symlink(work / "nowhere", folder, error);
         return !error;
       }},
  };
  placeExtractor(work.path);
  for (const Case& c : cases) {
    // Removing a link deletes the link and not its target. On the first row there is nothing to
    // remove, which is no error.
    fs::remove(folder);
    if (!c.put()) {
      std::printf("[ note ] row not run on this system (no links): %s\n", c.why);
      continue;
    }
    const auto before = testfiles::snapshot(work.path);
    // symlink_status looks at the link itself, so a link replaced by a real folder or file is
    // noticed.
    const fs::file_type kind = fs::symlink_status(folder).type();
    const DecomposeResult result = run(work.path);
    EXPECT_EQ(result.outcome, DecomposeOutcome::NameTaken) << c.why;
    EXPECT_EQ(fs::symlink_status(folder).type(), kind) << c.why << ": still there as it was";
    EXPECT_EQ(decomposeNotice(result), notice) << c.why;
    EXPECT_EQ(testfiles::snapshot(work.path), before) << c.why << ": nothing changed";
    EXPECT_TRUE(testfiles::listFolder(elsewhere.path).empty()) << c.why << ": nothing through it";
    EXPECT_FALSE(fs::exists(work / "nowhere")) << c.why << ": nothing made where it leads";
  }
  fs::remove(folder);

  // The image's own folder as the current one: the image itself has the folder's name.
  placeExtractor(bios.path);
  // Taken after the extractor is placed, so that the extractor counts as part of the state to
  // preserve.
  const auto before = testfiles::snapshot(bios.path);
  const DecomposeResult result = run(bios.path);
  EXPECT_EQ(decomposeNotice(result), notice);
  EXPECT_EQ(testfiles::snapshot(bios.path), before) << "nothing copied, run or deleted";
}

// The counterpart of the leftover copies in AReusedFolder: the names are the same, but the
// contents are not this run's, so they count as the user's and the run stops before it starts the
// extractor.
TEST_F(Decompose, ForeignFilesInTheFolderStopIt) {
  struct Case {
    const char* why;
    std::string name;
    bool asFolder;
  };
  const Case cases[] = {
      {"a different rom.bin", "rom.bin", false},
      {"a different extractor", extractor, false},
      {"a folder named rom.bin", "rom.bin", true},
  };
  placeExtractor(work.path);
  for (const Case& c : cases) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    if (c.asFolder)
      fs::create_directory(folder / c.name);
    else
      testfiles::writeText(folder / c.name, "the user's own file");
    const auto before = testfiles::snapshot(work.path);
    const DecomposeResult result = run(work.path);
    EXPECT_EQ(result.outcome, DecomposeOutcome::CannotUseFolder) << c.why;
    EXPECT_EQ(decomposeNotice(result), "Error 6: Cannot use folder " + imageName + "!") << c.why;
    EXPECT_EQ(testfiles::snapshot(work.path), before)
        << c.why << ": nothing run, copied or deleted";
  }
}

// The extractor ends with a failure (no table, a refused entry): a box says so and where the
// output is; what it wrote stays, and a folder this run made that stayed empty goes.
TEST_F(Decompose, AFailedExtractionSaysSoAndKeepsWhatWasWritten) {
  struct Case {
    const char* why;
    std::optional<imagegen::Image> image;  // none: no table at all
    bool folderThere;                      // a folder of the image's name holds the user's file
    std::set<std::string> left;            // in the folder afterwards; empty: no folder
    // Set only where the run's own folder ended empty and was removed. With mine.txt in the
    // folder, the folder stays and the box names it.
    bool nothingExtracted;
  };
  const Case cases[] = {
      {"no table, new folder", std::nullopt, false, {}, true},
      {"no table, a folder already there", std::nullopt, true, {"mine.txt"}, false},
      {"a refused entry among good ones",
       coretest::extractable({{"RESET", 0x40}, {"CON", 0x20}, {"ONE", 100}}),
       false,
       {"RESET", "ONE"},
       false},
  };
  placeExtractor(work.path);
  std::string home;
  {
    const coretest::InFolder in(work.str());
    // The box shows the path as the system reports it from inside the folder, which may be spelt
    // differently from the temporary folder's own path. Asking here gives the same spelling.
    home = platform::currentFolder();
  }
  for (const Case& c : cases) {
    fs::remove_all(folder);
    if (c.folderThere) {
      fs::create_directory(folder);
      testfiles::writeText(folder / "mine.txt", "the user's own file");
    }
    // A row without an image gets 8192 zero bytes, in which no table can be found. The third row
    // has a table, but its entry CON is refused, as that is a device name on Windows, while RESET
    // and ONE are still written.
    testfiles::writeBytes(imagePath,
                          c.image ? imagegen::build(*c.image) : std::vector<uint8_t>(8192, 0));
    const DecomposeResult result = run(work.path);
    EXPECT_EQ(result.outcome, DecomposeOutcome::Incomplete) << c.why;
    EXPECT_EQ(decomposeNotice(result),
              c.nothingExtracted ? "Error 7: SCPH-1.bin could not be taken apart completely!\n\n"
                                   "Nothing was extracted."
                                 : "Error 7: SCPH-1.bin could not be taken apart completely!\n\n"
                                   "What was extracted is in the folder\n" +
                                       coretest::join(home, imageName))
        << c.why;
    if (c.left.empty()) {
      EXPECT_FALSE(fs::exists(folder)) << c.why << ": the empty folder of this run is gone";
    } else {
      EXPECT_EQ(testfiles::listFolder(folder), c.left) << c.why << ": no copy is left";
    }
    if (c.folderThere) {
      EXPECT_EQ(testfiles::readText(folder / "mine.txt"), "the user's own file");
    }
    const std::set<std::string> inWork = c.left.empty()
                                             ? std::set<std::string>{extractor}
                                             : std::set<std::string>{extractor, imageName};
    EXPECT_EQ(testfiles::listFolder(work.path), inWork) << c.why;
  }
}

TEST_F(Decompose, AnImageGoneSinceTheScan) {
  placeExtractor(work.path);
  // The extractor is in place, so the missing image is the only thing that can stop the run. No
  // output folder may appear.
  fs::remove(imagePath);
  const DecomposeResult result = run(work.path);
  EXPECT_EQ(result.outcome, DecomposeOutcome::ImageMissing);
  EXPECT_EQ(decomposeNotice(result), "Error 3: BIOS file deleted?");
  EXPECT_EQ(testfiles::listFolder(work.path), (std::set<std::string>{extractor}));
}

}  // namespace
