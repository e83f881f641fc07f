// The walk: one candidate per file however often and by whatever names it is reached, links
// told from the files' own names, and what is passed over or cannot be looked at.
#include "collection/candidates.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "testFiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

// Links as the system makes them; false where it cannot (a Windows user without the right).
bool made(const std::function<void()>& make) {
  try {
    make();
    return true;
  } catch (const fs::filesystem_error&) {
    return false;
  }
}

struct Expected {
  std::string path;
  bool viaLink;
  std::vector<std::string> hardLinks;
};

TEST(Candidates, EachFileOnceUnderItsOwnName) {
  TempDir dir;
  const fs::path root = dir.path;
  fs::create_directories(root / "d" / "sub");
  fs::create_directories(root / "out");
  testfiles::writeText(root / "d" / "x.bin", "x");
  testfiles::writeText(root / "d" / "sub" / "y.bin", "yy");
  testfiles::writeText(root / "out" / "z.bin", "zzz");
  testfiles::writeText(root / "out" / "w.bin", "wwww");
  const bool hard = made([&] { fs::create_hard_link(root / "d" / "x.bin", root / "d" / "h.bin"); });
  const bool soft = made([&] {
    fs::create_symlink("x.bin", root / "d" / "l.bin");
    fs::create_symlink("../out/z.bin", root / "d" / "toZ.bin");
    fs::create_directory_symlink("../out", root / "d" / "outLink");
  });

  struct Case {
    const char* why;
    std::vector<std::string> args;
    bool recursive, needsHard, needsSoft;
    std::vector<Expected> expected;
  };
  const std::vector<Case> cases = {
      {"a file named twice, written two ways",
       {"d/x.bin", "./d/x.bin", "d/x.bin"},
       false,
       false,
       false,
       {{"./d/x.bin", false, {}}}},
      {"a folder named twice",
       {"d/sub", "d/sub"},
       false,
       false,
       false,
       {{"d/sub/y.bin", false, {}}}},
      {"hard links are one file, its other names kept",
       {"d/x.bin", "d/h.bin"},
       false,
       true,
       false,
       {{"d/h.bin", false, {"d/x.bin"}}}},
      {"a link to a file given too is that file",
       {"d/l.bin", "d/x.bin"},
       false,
       false,
       true,
       {{"d/x.bin", false, {}}}},
      {"a link alone stands for its file, marked",
       {"d/toZ.bin"},
       false,
       false,
       true,
       {{"d/toZ.bin", true, {}}}},
      {"a folder reached through a link and by its name is walked once, as first reached",
       {"d/outLink", "out"},
       false,
       false,
       true,
       {{"d/outLink/w.bin", false, {}}, {"d/outLink/z.bin", false, {}}}},
      {"recursion: every file once, links folded into their files",
       {"d"},
       true,
       true,
       true,
       {{"d/h.bin", false, {"d/x.bin"}},
        {"d/outLink/w.bin", false, {}},
        {"d/outLink/z.bin", false, {}},
        {"d/sub/y.bin", false, {}}}},
  };
  const fs::path before = fs::current_path();
  fs::current_path(root);
  for (const Case& c : cases) {
    if ((c.needsHard && !hard) || (c.needsSoft && !soft)) continue;
    const Walk walk = findCandidates(c.args, c.recursive);
    EXPECT_TRUE(walk.errors.empty()) << c.why;
    ASSERT_EQ(walk.files.size(), c.expected.size()) << c.why;
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const Candidate& got = walk.files[k];
      EXPECT_EQ(fs::path(got.path), fs::path(c.expected[k].path)) << c.why;
      EXPECT_EQ(got.viaLink, c.expected[k].viaLink) << c.why << ": " << got.path;
      std::vector<fs::path> links(got.hardLinks.begin(), got.hardLinks.end());
      EXPECT_EQ(links, std::vector<fs::path>(c.expected[k].hardLinks.begin(),
                                             c.expected[k].hardLinks.end()))
          << c.why;
      EXPECT_EQ(got.size, fs::file_size(root / got.path)) << c.why;
    }
  }
  fs::current_path(before);
}

TEST(Candidates, LargeFilesSkippedAndMissingPathsReported) {
  TempDir dir;
  testfiles::writeText(dir / "small.bin", "s");
  testfiles::writeText(dir / "big.bin", "");
  fs::resize_file(dir / "big.bin", MAX_COLLECTION_FILE_SIZE + 1);
  testfiles::writeText(dir / "limit.bin", "");
  fs::resize_file(dir / "limit.bin", MAX_COLLECTION_FILE_SIZE);
  const Walk walk = findCandidates({dir.str(), (dir / "none.bin").string()}, false);
  ASSERT_EQ(walk.files.size(), 2u);
  EXPECT_EQ(fs::path(walk.files[0].path).filename(), "limit.bin");
  EXPECT_EQ(fs::path(walk.files[1].path).filename(), "small.bin");
  ASSERT_EQ(walk.skipped.size(), 1u);
  EXPECT_EQ(walk.skipped[0].reason, SkipReason::TooLarge);
  EXPECT_EQ(walk.skipped[0].size, MAX_COLLECTION_FILE_SIZE + 1);
  ASSERT_EQ(walk.errors.size(), 1u);
  EXPECT_EQ(walk.errors[0].error, ENOENT);
}

}  // namespace
