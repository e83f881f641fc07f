// The rename plan: who gets which name, who is refused and why, and what is left alone.
#include "collection/renamePlan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testFiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

TEST(RenamePlan, CanonicalNamesMustBePlain) {
  struct Case {
    std::string name;
    bool plain;
  };
  const std::vector<Case> cases = {
      {"ps2-0160a-20011004.bin", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../x.bin", false},
      {"a/b.bin", false},
      {"a\\b.bin", false},
      {"c:x.bin", false},
      {std::string("x\0.bin", 6), false},
      {"CON", false},
      {"nul.bin", false},
      {"trailing.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlainCanonicalName(c.name), c.plain) << c.name;
}

TEST(RenamePlan, EveryRuleOnce) {
  TempDir dir;
  for (const char* name : {"a.bin", "a2.bin", "b.bin", "taken.bin", "c.bin", "named.bin",
                           "link.bin", "unknown.bin", "bad.bin"})
    testfiles::writeText(dir / name, name);
  auto at = [&](const char* name) { return (dir / name).string(); };
  struct Row {
    const char* file;
    const char* name;  // the known dump's; null: not known
    bool viaLink;
  };
  const std::vector<Row> rows = {
      {"a.bin", "ps2-a.bin", false},     {"a2.bin", "ps2-a.bin", false},
      {"b.bin", "taken.bin", false},     {"c.bin", "", false},
      {"named.bin", "named.bin", false}, {"link.bin", "ps2-l.bin", true},
      {"unknown.bin", nullptr, false},   {"bad.bin", "../out.bin", false},
  };
  std::vector<Candidate> files;
  for (const Row& r : rows) files.push_back({at(r.file), 1, r.viaLink, {}, {}, {}});
  std::vector<CollectionImage> images;
  for (size_t k = 0; k < rows.size(); ++k) {
    CollectionImage& image = images.emplace_back();
    image.file = &files[k];
    if (!rows[k].name) continue;
    KnownDump dump;
    dump.name = rows[k].name;
    image.verdict = {KnownStatus::Known, {dump}};
  }
  struct Step {
    const char* from;
    std::string to;
    RenameRefusal refusal;
    std::string takenBy;
  };
  const std::vector<Step> expected = {
      {"a.bin", at("ps2-a.bin"), RenameRefusal::None, ""},
      {"a2.bin", at("ps2-a.bin"), RenameRefusal::TakenInPlan, at("a.bin")},
      {"b.bin", at("taken.bin"), RenameRefusal::TargetExists, ""},
      {"bad.bin", "", RenameRefusal::NotPlainName, ""},
  };
  const std::vector<RenameStep> plan = planRenames(images);
  ASSERT_EQ(plan.size(), expected.size());
  for (size_t k = 0; k < plan.size(); ++k) {
    EXPECT_EQ(plan[k].from, at(expected[k].from)) << k;
    EXPECT_EQ(plan[k].to, expected[k].to) << expected[k].from;
    EXPECT_EQ(plan[k].refusal, expected[k].refusal) << expected[k].from;
    EXPECT_EQ(plan[k].takenBy, expected[k].takenBy) << expected[k].from;
  }
  EXPECT_EQ(testfiles::listFolder(dir.path).size(), 9u) << "a plan renames nothing";
}

}  // namespace
