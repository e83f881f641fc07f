// The dump sets of a collection: each candidate's part as its bytes tell it (a boot ROM read in
// small ranges must say what its whole bytes say), the sets of each folder in every naming
// scheme, the disagreements, and parts that are no dump.
#include "collection/sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "imagegen.h"
#include "testFiles.h"

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;

// The scan is local and gone on return, yet callers read each part through its file pointer
// afterwards. The walk is passed by reference and must therefore stay alive as long as the sets
// do.
CollectionSets setsOf(const Walk& walk) {
  const CollectionScan scan = scanCollection(walk, KnownTable{}, HashNeed::None);
  return findSets(walk, scan);
}

// Compares the bare file name and takes the first match, so it suits tests that put their files in
// one folder. Null means that the file became no part. The pointer leads into sets.parts: it dies
// with the sets, and subtracting sets.parts.data() gives the part's index.
const CandidatePart* partNamed(const CollectionSets& sets, const std::string& name) {
  for (const CandidatePart& p : sets.parts)
    if (fs::path(p.file->path).filename() == name) return &p;
  return nullptr;
}

// A boot ROM of 4 MiB whose fact files lie far past its table.
imagegen::Rom0Part bigBootRom() {
  imagegen::Rom0Part rom0;
  // The letter after 0160 carries the region. It has to agree with the rest of a default set,
  // since EachDisagreement turns it into 0160EEng to get a conflict.
  rom0.osdver = "0160AEng";
  rom0.buildStamp = "20020207-164243";
  rom0.ps1ver = "1.10";
  rom0.size = 4u << 20;
  return rom0;
}

// A boot ROM whose code holds a "RESET" record that cannot be its table's (its size reaches past
// it): the scan stops at it, the readers pass over it to the real table.
std::vector<uint8_t> bootRomWithFalseReset() {
  std::vector<uint8_t> bytes = imagegen::build(imagegen::realistic(
      "0160AC20020207", {0x3200, 0x8001, 0x1100, 0x6000}, 4u << 20, imagegen::MarkerForm::A, 9));
  // A directory record is ten bytes of name, two of extra-info size and four of file size, lowest
  // byte first. The last four here give 0x1000, or 4096 bytes. RESET starts at offset 0 and must
  // end where the table begins, but this record sits at offset 16.
  const uint8_t record[16] = {'R', 'E', 'S', 'E', 'T', 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0};
  std::copy(std::begin(record), std::end(record), bytes.begin() + 0x10);
  return bytes;
}

// Every file is read twice, once by the collection from disk and once by readPart from the whole
// bytes, and the two results are compared field by field.
TEST(CollectionSets, EveryPartKindFound) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    PartKind kind;  // None: no part, not listed
  };
  // d.erom and i.bin hold the same bytes, so the pair shows that an EROM is taken by its name,
  // while false-reset.rom0 checks that a misleading record does not hide the boot ROM.
  const std::vector<Case> cases = {
      {"a.rom0", imagegen::rom0Part(bigBootRom()), PartKind::Rom0},
      {"false-reset.rom0", bootRomWithFalseReset(), PartKind::Rom0},
      {"b.rom1", imagegen::rom1Part({}), PartKind::Rom1},
      {"c.rom2", imagegen::rom2Part(), PartKind::Rom2},
      {"d.erom", imagegen::eromPart(), PartKind::Erom},
      {"e_DVD_ROM.bin", imagegen::dvdRomChip({}, false, 2u << 20), PartKind::DvdRom},
      {"f.nvm", imagegen::nvmPart("SCPH-39001", false), PartKind::Nvm},
      {"g.mec", imagegen::mecPart(2, 5, 4), PartKind::Mec},
      {"h.bin", imagegen::seededBytes(3, 5000), PartKind::None},
      {"i.bin", imagegen::eromPart(), PartKind::None},  // no table and no part's name
  };
  for (const Case& c : cases) testfiles::writeBytes(dir / c.name, c.bytes);
  // The facts of the first boot ROM lie far past its table: the ranges read must hold them.
  const PartInfo first = readPart("a.rom0", cases[0].bytes.data(), cases[0].bytes.size());
  // These literal checks come first because the loop below compares two reads with each other:
  // facts missed by both would still be equal. cases[0] must stay the row built from bigBootRom().
  ASSERT_TRUE(first.rom0);
  EXPECT_EQ(first.rom0->osdver, "0160AEng");
  EXPECT_EQ(first.rom0->buildStamp, "20020207-164243");
  EXPECT_EQ(first.rom0->ps1ver, "1.10");
  EXPECT_EQ(first.rom0->romgen, RomgenMatch::Agrees);
  // The files lie directly in this folder, so the walk gets false; the test with one subfolder per
  // scheme passes true.
  const Walk walk = findCandidates({dir.str()}, false);
  const CollectionSets sets = setsOf(walk);
  for (const Case& c : cases) {
    const CandidatePart* part = partNamed(sets, c.name);
    if (c.kind == PartKind::None) {
      // A file of no kind must be absent from the parts, not listed with kind None, so nothing is
      // left to compare.
      EXPECT_EQ(part, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(part, nullptr) << c.name;
    EXPECT_EQ(part->info.kind, c.kind) << c.name;
    // What the collection read must be what the whole bytes say.
    const PartInfo whole = readPart(c.name, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(part->info.byName, whole.byName) << c.name;
    EXPECT_EQ(part->info.size, c.bytes.size()) << c.name;
    // What the whole read found decides which facts are compared, so a row of another kind passes
    // over this block.
    if (whole.rom0) {
      ASSERT_TRUE(part->info.rom0) << c.name;
      const Rom0Facts& got = *part->info.rom0;
      EXPECT_EQ(got.romver, whole.rom0->romver) << c.name;
      EXPECT_EQ(got.osdver, whole.rom0->osdver) << c.name;
      EXPECT_EQ(got.osdRegion, whole.rom0->osdRegion) << c.name;
      EXPECT_EQ(got.osdLanguage, whole.rom0->osdLanguage) << c.name;
      EXPECT_EQ(got.buildStamp, whole.rom0->buildStamp) << c.name;
      EXPECT_EQ(got.chipLabel, whole.rom0->chipLabel) << c.name;
      EXPECT_EQ(got.ps1ver, whole.rom0->ps1ver) << c.name;
      EXPECT_EQ(got.romgen, whole.rom0->romgen) << c.name;
      EXPECT_EQ(got.hasAddrom2, whole.rom0->hasAddrom2) << c.name;
    }
    if (whole.rom1) {
      EXPECT_EQ(part->info.rom1->dvdVersion, whole.rom1->dvdVersion);
    }
    if (whole.dvdRom) {
      EXPECT_EQ(part->info.dvdRom->eromOffset, whole.dvdRom->eromOffset);
    }
    if (whole.nvm) {
      EXPECT_EQ(part->info.nvm->model, "SCPH-39001");
    }
  }
}

// One specification is written in every scheme, so the differences between the rows come from the
// file names and from which parts a scheme writes.
TEST(CollectionSets, EverySchemeGroupedPerFolder) {
  TempDir dir;
  struct Case {
    const char* folder;
    imagegen::SetScheme scheme;
    NamingScheme expected;
    RegionSource source;
  };
  // Each folder must come out as USA, but not from the same evidence: four rows take it from the
  // MEC file and ps2ident from the DVD version. emulator-bin has its own way of writing the files
  // and still counts as the emulator's scheme.
  const std::vector<Case> cases = {
      {"emulator", imagegen::SetScheme::Emulator, NamingScheme::Emulator, RegionSource::Mec},
      {"emulator-bin", imagegen::SetScheme::EmulatorBinRom1, NamingScheme::Emulator,
       RegionSource::Mec},
      {"ps2ident", imagegen::SetScheme::Ps2Ident, NamingScheme::Ps2Ident, RegionSource::DvdVersion},
      {"biosdrain", imagegen::SetScheme::Biosdrain, NamingScheme::Biosdrain, RegionSource::Mec},
      {"pcdumper", imagegen::SetScheme::PcDumper, NamingScheme::PcDumper, RegionSource::Mec},
  };
  imagegen::SetSpec spec;
  spec.rom0 = bigBootRom();
  for (const Case& c : cases)
    ASSERT_TRUE(imagegen::writeSet((dir / c.folder).string(), imagegen::dumpSet(c.scheme, spec)));
  const Walk walk = findCandidates({dir.str()}, true);
  const CollectionSets sets = setsOf(walk);
  // Five folders must give five sets. With the search by folder below, this rules out a folder
  // split into two sets.
  ASSERT_EQ(sets.sets.size(), cases.size());
  for (const Case& c : cases) {
    const std::string folder = (dir / c.folder).string();
    const CollectionSet* set = nullptr;
    // The order of the sets is not relied on; each is looked up by its folder.
    for (const CollectionSet& s : sets.sets)
      if (s.folder == folder) set = &s;
    ASSERT_NE(set, nullptr) << c.folder;
    EXPECT_EQ(set->set.scheme, c.expected) << c.folder;
    // The same specification is built again just to count its files: every file written must have
    // landed in the set.
    EXPECT_EQ(set->set.parts.size(), imagegen::dumpSet(c.scheme, spec).size()) << c.folder;
    EXPECT_TRUE(set->set.conflicts.empty()) << c.folder;
    EXPECT_EQ(set->set.region, Region::Usa) << c.folder;
    EXPECT_EQ(set->set.regionSource, c.source) << c.folder;
    ASSERT_TRUE(set->set.rom0) << c.folder;
    // rom0 and the entries of set.parts are indices into sets.parts, the list shared by all
    // folders.
    EXPECT_EQ(sets.parts[*set->set.rom0].info.kind, PartKind::Rom0) << c.folder;
    // setOf has to return the very element of sets.sets, so addresses are compared, not contents.
    for (size_t p : set->set.parts) EXPECT_EQ(sets.setOf(p), set) << c.folder;
    EXPECT_EQ(setName(*set), folder + "/" + set->set.key) << c.folder;
  }
}

// Each row starts from a set whose parts agree and disturbs one fact, so exactly one conflict may
// come out, blamed on the file named in the row.
TEST(CollectionSets, EachDisagreement) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(imagegen::SetSpec&);
    Conflict conflict;
    const char* part;  // the file that disagrees
  };
  const std::vector<Case> cases = {
      {"model", [](imagegen::SetSpec& s) { s.model = "SCPH-50004"; }, Conflict::NvmModel,
       "BIOS.nvm"},
      {"mec region", [](imagegen::SetSpec& s) { s.mecRegion = 2; }, Conflict::MecRegion,
       "BIOS.mec"},
      {"dvd letter",
       [](imagegen::SetSpec& s) {
         s.rom1 = {{"3.02E"}, "3.02E Synthetic"};
       },
       Conflict::DvdRegion, "BIOS.rom1"},
      {"nvm region",
       [](imagegen::SetSpec& s) {
         // Two settings change in this row, and still a single conflict must be reported.
         s.dragon = true;
         s.nvmRegion = 'E';
       },
       Conflict::NvmRegion, "BIOS.nvm"},
      {"osd region", [](imagegen::SetSpec& s) { s.rom0.osdver = "0160EEng"; }, Conflict::OsdRegion,
       "BIOS.rom0"},
  };
  for (const Case& c : cases) {
    // A new folder for each row keeps the files of the row before out of the walk.
    TempDir dir;
    imagegen::SetSpec spec;
    spec.rom0 = bigBootRom();
    c.change(spec);
    ASSERT_TRUE(
        imagegen::writeSet(dir.str(), imagegen::dumpSet(imagegen::SetScheme::Biosdrain, spec)));
    const Walk walk = findCandidates({dir.str()}, false);
    // The boot ROM's models as the known-dump lists would give them.
    std::vector<SetHint> hints(walk.files.size());
    const CollectionScan scan = scanCollection(walk, KnownTable{}, HashNeed::None);
    for (const CollectionImage& image : scan.images) {
      // image.file points into walk.files, so the distance from its start is the file's index: the
      // third file gives 2.
      SetHint& hint = hints[static_cast<size_t>(image.file - walk.files.data())];
      hint = setHintOf(image.facts, image.verdict);
      // This must follow the assignment above, which replaces the whole hint. SCPH-39001 is what
      // the "model" row's SCPH-50004 disagrees with.
      if (fs::path(image.file->path).filename() == "BIOS.rom0") hint.models = {"SCPH-39001"};
    }
    const CollectionSets sets = findSets(walk, hints);
    ASSERT_EQ(sets.sets.size(), 1u) << c.name;
    const std::vector<SetConflict>& conflicts = sets.sets[0].set.conflicts;
    ASSERT_EQ(conflicts.size(), 1u) << c.name;
    EXPECT_EQ(conflicts[0].conflict, c.conflict) << c.name;
    // The conflict's part is again an index into sets.parts.
    EXPECT_EQ(fs::path(sets.parts[conflicts[0].part].file->path).filename(), c.part) << c.name;
  }
}

TEST(CollectionSets, PartsThatAreNoDump) {
  TempDir dir;
  imagegen::SetSpec spec;
  spec.rom0 = bigBootRom();
  spec.rom0.romver = "0190CC20060217";  // a Chinese console: a font ROM belongs
  spec.mecRegion = 6;
  std::vector<imagegen::SetFile> files = imagegen::dumpSet(imagegen::SetScheme::Biosdrain, spec);
  // 0x80000 is 524288, less than the 1963188 given beside it, and the part must be reported as
  // cut.
  files.push_back({"BIOS.rom2", imagegen::rom2Part(1963188, 0x80000)});  // cut
  // By reference, so that the bytes are exchanged in the list before writeSet puts it on disk.
  for (imagegen::SetFile& f : files)
    if (f.name == "BIOS.mec") f.bytes = imagegen::mecPart(3, 6, 2);  // the emulator's own
  ASSERT_TRUE(imagegen::writeSet(dir.str(), files));
  const Walk walk = findCandidates({dir.str()}, false);
  const CollectionSets sets = setsOf(walk);
  ASSERT_EQ(sets.sets.size(), 1u);
  const CandidatePart* mec = partNamed(sets, "BIOS.mec");
  const CandidatePart* rom2 = partNamed(sets, "BIOS.rom2");
  ASSERT_TRUE(mec && rom2);
  EXPECT_TRUE(mec->info.mec->emulatorDefault);
  EXPECT_TRUE(rom2->info.rom2->cut);
  // The emulator's MechaCon file tells no region.
  EXPECT_NE(sets.sets[0].set.regionSource, RegionSource::Mec);
  // A cut part still belongs to its set. setOf wants an index, which the pointer's distance from
  // the first part gives.
  EXPECT_EQ(sets.setOf(static_cast<size_t>(rom2 - sets.parts.data())), &sets.sets[0]);
}

// The walk still lists the path after the file is removed. Ready-made hints are passed so that no
// scan comes between, and findSets itself has to drop the file.
TEST(CollectionSets, FileGoneSinceTheWalkIsNoPart) {
  TempDir dir;
  testfiles::writeBytes(dir / "x.nvm", imagegen::nvmPart("SCPH-39001", false));
  const Walk walk = findCandidates({dir.str()}, false);
  fs::remove(dir / "x.nvm");
  EXPECT_TRUE(findSets(walk, std::vector<SetHint>(walk.files.size())).parts.empty());
}

}  // namespace
