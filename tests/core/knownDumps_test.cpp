// Known dumps: the built-in table against every row of the published table, the three
// verdicts through extra lists in both formats, and what a bad list reports.
#include "analysis/knownDumps.h"

#include <gtest/gtest.h>

#include "coreTest.h"
#include "testFiles.h"

namespace {

using testfiles::TempDir;

// The published table, copied beside the tests (the build embeds data/known-dumps.csv).
const std::string publishedTable = CORVANE_TEST_DATA "/known-dumps.csv";

TEST(KnownTable, BuiltInHoldsEveryPublishedRow) {
  KnownTable published;
  ASSERT_TRUE(addKnownList(published, publishedTable).empty());
  const KnownTable& built = builtinTable();
  ASSERT_EQ(built.dumps.size(), 100u);
  ASSERT_EQ(published.dumps.size(), built.dumps.size());
  for (size_t k = 0; k < built.dumps.size(); ++k) {
    const KnownDump &a = built.dumps[k], &b = published.dumps[k];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(a.sha1, b.sha1);
    EXPECT_EQ(a.md5, b.md5);
    EXPECT_EQ(a.crc32, b.crc32);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.romver, b.romver);
    EXPECT_EQ(a.models, b.models);
    EXPECT_EQ(a.kind, b.kind);
  }
  const KnownDump& first = built.dumps.front();
  EXPECT_EQ(first.sha1, "aea061e6e263fdcc1c4fdbd68553ef78dae74263");
  EXPECT_EQ(first.md5, "acf4730ceb38ac9d8c7d8e21f2614600");
  EXPECT_EQ(first.crc32, "b7ef81a9");
  EXPECT_EQ(first.size, 4194304u);
  EXPECT_EQ(first.name, "ps2-0100j-20000117.bin");
  EXPECT_EQ(first.romver, "0100JC20000117");
  EXPECT_EQ(first.models, std::vector<std::string>{"SCPH-10000"});
  EXPECT_EQ(first.kind, "console");
  size_t md5Only = 0;
  for (const KnownDump& d : built.dumps) md5Only += d.sha1.empty() && !d.md5.empty();
  EXPECT_EQ(md5Only, 16u);
}

TEST(KnownTable, NamesGiveTheirRecords) {
  const std::pair<const char*, const char*> cases[] = {
      {"ps2-0160a-20011004.bin", "0160AC20011004"},
      {"ps2-0120jd-20000902-185015.bin", "0120JD20000902"},
      {"PS2-0200A-20040614_alt.BIN", "0200AC20040614"},
      {"ps2-0150ad-20001228-20030520.bin", ""},  // two dates
      {"scph-30004r_bios_v6_eur_160.bin", ""},
      {"ps2-0160a-2001100.bin", ""},
  };
  for (const auto& [name, romver] : cases) EXPECT_EQ(romverFromName(name), romver) << name;
}

struct Lists : ::testing::Test {
  TempDir dir{"known"};
  std::vector<uint8_t> image =
      imagegen::build(imagegen::realistic("0120EC20001213", {0x3200}, 0x10000));
  ImageFacts facts = scanImageBytes(image.data(), image.size());
  std::string write(const std::string& name, const std::string& text) {
    testfiles::writeText(dir / name, text);
    return (dir / name).string();
  }
  Verdict verdictWith(const std::vector<std::string>& lists) {
    std::vector<ListError> errors;
    const KnownTable table = loadKnownTable(lists, errors);
    EXPECT_TRUE(errors.empty());
    return judge(facts, table);
  }
};

TEST_F(Lists, EachVerdictThroughCsvAndDat) {
  EXPECT_EQ(verdictWith({}).status, KnownStatus::Unknown);
  const std::string header = "sha1,md5,crc32,size,name,romver,models,kind,sources,note\n";
  const std::string csvKnown =
      write("known.csv", header + sha1Hex(facts.hashes) +
                             ",,,65536,ps2-0120e-20001213.bin,"
                             "0120EC20001213,SCPH-30004 SCPH-30003,console,test,\"a, b\"\n");
  Verdict v = verdictWith({csvKnown});
  EXPECT_EQ(v.status, KnownStatus::Known);
  ASSERT_EQ(v.matches.size(), 1u);
  EXPECT_EQ(v.matches[0].name, "ps2-0120e-20001213.bin");
  EXPECT_EQ(v.matches[0].models, (std::vector<std::string>{"SCPH-30004", "SCPH-30003"}));
  EXPECT_EQ(v.matches[0].origin, csvKnown);

  // An MD5-only row is matched on its MD5; its canonical name gives its record.
  const std::string datKnown =
      write("known.dat",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management "
            "Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n<datafile>\n"
            "  <header><name>test</name></header>\n  <game name=\"x\">\n"
            "    <rom name=\"bios/ps2-0120e-20001213-101010.bin\" size=\"65536\" md5=\"" +
                md5Hex(facts.hashes) + "\"/>\n  </game>\n</datafile>\n");
  v = verdictWith({datKnown});
  EXPECT_EQ(v.status, KnownStatus::Known);
  ASSERT_EQ(v.matches.size(), 1u);
  EXPECT_EQ(v.matches[0].name, "ps2-0120e-20001213-101010.bin");
  EXPECT_EQ(v.matches[0].romver, "0120EC20001213");

  // Another image's bytes under the same record: altered, rows of its own size first.
  const std::string datAltered =
      write("altered.dat",
            "<datafile><game name=\"y\">"
            "<rom name=\"ps2-0120e-20001213.bin\" size=\"4194304\" crc=\"01234567\" "
            "sha1=\"0123456789abcdef0123456789abcdef01234567\"/>"
            "<rom name=\"ps2-0120e-20001213_alt.bin\" size=\"65536\" crc=\"89abcdef\" "
            "sha1=\"89abcdef0123456789abcdef0123456789abcdef\"/>"
            "<rom name=\"ps2-0190e-20030623.bin\" size=\"65536\" crc=\"00000000\"/>"
            "</game></datafile>");
  v = verdictWith({datAltered});
  EXPECT_EQ(v.status, KnownStatus::Altered);
  ASSERT_EQ(v.matches.size(), 2u);
  EXPECT_EQ(v.matches[0].name, "ps2-0120e-20001213_alt.bin");
  EXPECT_EQ(v.matches[1].name, "ps2-0120e-20001213.bin");
  // A CRC-only row matches on CRC-32 and size.
  const std::string crcOnly =
      write("crc.dat", "<datafile><game name=\"z\"><rom name=\"z.bin\" size=\"65536\" crc=\"" +
                           crc32Hex(facts.hashes) + "\"/></game></datafile>");
  EXPECT_EQ(verdictWith({crcOnly}).status, KnownStatus::Known);
}

TEST_F(Lists, BadListsSayWhereAndStopNothing) {
  const std::string header = "sha1,md5,crc32,size,name,romver,models,kind,sources,note\n";
  const std::string row = ",0123456789abcdef0123456789abcdef,,,a.bin,,,,,\n";
  struct Case {
    std::string file, text;
    int line;
    ListProblem problem;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"header.csv", "sha1,md5\n" + row, 1, ListProblem::BadHeader, ""},
      {"columns.csv", header + row + "a,b,c\n", 3, ListProblem::ColumnCount, ""},
      {"quotes.csv", header + row + ",,,,\"a.bin,,,,,\n", 3, ListProblem::BadQuotes, ""},
      {"sha1.csv", header + "12zz,,,,a.bin,,,,,\n" + row, 2, ListProblem::BadField, "sha1"},
      {"size.csv", header + row + ",,01234567,4 MiB,a.bin,,,,,\n", 3, ListProblem::BadField,
       "size"},
      {"nohash.csv", header + ",,,,a.bin,,,,,\n", 2, ListProblem::NoHash, ""},
      {"broken.dat", "<datafile>\n<game name=\"x\">\n<rom name=\"a\"\n</datafile>\n", 4,
       ListProblem::BadXml, ""},
      {"other.xml", "<?xml version=\"1.0\"?>\n<html/>\n", 2, ListProblem::NotDat, ""},
      {"rom.dat",
       "<datafile>\n<game name=\"x\">\n<rom name=\"a.bin\" crc=\"xyz\"/>\n"
       "</game>\n</datafile>\n",
       3, ListProblem::BadField, "crc32"},
  };
  const std::string good =
      write("good.csv", header + sha1Hex(facts.hashes) + ",,,,good.bin,,,,,\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = write(c.file, c.text);
    std::vector<ListError> errors;
    const KnownTable table = loadKnownTable({path, good}, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, path);
    EXPECT_EQ(errors[0].line, c.line);
    EXPECT_EQ(errors[0].problem, c.problem);
    if (c.problem != ListProblem::BadXml)
      EXPECT_EQ(errors[0].detail, c.detail);
    else
      EXPECT_FALSE(errors[0].detail.empty());
    // The good list after it loaded all the same.
    EXPECT_EQ(judge(facts, table).status, KnownStatus::Known);
  }
  std::vector<ListError> errors;
  loadKnownTable({(dir / "missing.csv").string()}, errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].problem, ListProblem::CannotOpen);
  EXPECT_EQ(errors[0].line, 0);
}

}  // namespace
