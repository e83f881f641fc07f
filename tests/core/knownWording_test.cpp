// The words of the known-dump outputs: letters, verdicts, structure results and list errors.
#include "ui/knownWording.h"

#include <gtest/gtest.h>

namespace {

KnownDump dump(const char* name, std::vector<std::string> models, const char* md5 = "") {
  KnownDump d;
  d.name = name;
  d.models = std::move(models);
  d.md5 = md5;
  return d;
}

TEST(KnownWording, LettersBeyondThePanels) {
  EXPECT_STREQ(regionName('H'), "Asia");
  EXPECT_STREQ(regionName('C'), "China");
  EXPECT_STREQ(regionName('A'), "America");
  EXPECT_EQ(regionName('R'), nullptr);  // seen, but no source says what it means
  EXPECT_EQ(regionName(0), nullptr);
  EXPECT_STREQ(machineName('C'), "Console");
  EXPECT_STREQ(machineName('D'), "Development");
  EXPECT_EQ(machineName('X'), nullptr);
}

TEST(KnownWording, Verdicts) {
  Verdict v{KnownStatus::Known,
            {dump("ps2-0101j-20000217.bin", {"SCPH-10000", "SCPH-15000"}),
             dump("", {"SCPH-15000", "SCPH-18000"}, "d8f485717a5237285e4d7c5f881b7f32")}};
  EXPECT_EQ(verdictLine(v),
            "Known dump: ps2-0101j-20000217.bin, md5 d8f485717a5237285e4d7c5f881b7f32 "
            "(SCPH-10000 SCPH-15000 SCPH-18000)");
  v.matches.resize(1);
  v.matches[0].models.clear();
  EXPECT_EQ(verdictLine(v), "Known dump: ps2-0101j-20000217.bin");
  v.status = KnownStatus::Altered;
  EXPECT_EQ(verdictLine(v), "Altered: the record of ps2-0101j-20000217.bin, not its bytes");
  EXPECT_EQ(verdictLine(Verdict{}), "Unknown: neither its bytes nor its record are known");
}

TEST(KnownWording, StructureResults) {
  StructureCheck check;
  check.tableFound = true;
  check.entries = 17;
  check.percentHeld = 100;
  EXPECT_EQ(structureLine(check), "17 entries, whole");
  check.percentHeld = 52;
  check.failed = {StructurePoint::Romdir, StructurePoint::Extinfo, StructurePoint::Entries};
  EXPECT_EQ(structureLine(check), "17 entries, 52% held, not whole: ROMDIR, EXTINFO, entries");
  EXPECT_EQ(structureLine(tableNotFound()), "No directory table");
  EXPECT_STREQ(structurePointName(StructurePoint::Table), "table");
}

TEST(KnownWording, ListErrors) {
  EXPECT_EQ(listErrorLine({"extra.csv", 3, ListProblem::BadField, "sha1"}),
            "extra.csv:3: bad sha1");
  EXPECT_EQ(listErrorLine({"a.dat", 0, ListProblem::NotDat, ""}), "a.dat: not a Logiqx datafile");
  EXPECT_EQ(listErrorLine({"b.dat", 7, ListProblem::BadXml, "mismatched tag"}),
            "b.dat:7: not well-formed XML: mismatched tag");
  EXPECT_EQ(listErrorLine({"c.csv", 0, ListProblem::CannotOpen, "No such file or directory"}),
            "c.csv: cannot be read: No such file or directory");
}

}  // namespace
