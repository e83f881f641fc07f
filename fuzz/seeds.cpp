// Writes the seed corpora of the fuzz targets, one folder per target, from the image
// generator and a few hand-made profile texts. Run at build time.
//   fuzz_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imagegen.h"
#include "zipgen.h"

namespace {

using imagegen::Entry;
using imagegen::Image;
using imagegen::MarkerForm;
namespace fs = std::filesystem;

// A failed write ends the whole program with status 1, so a build step that runs it stops instead
// of going on with part of a corpus. The folder is created on each call, so callers need not
// prepare it, nor its parents.
void put(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(folder);
  if (!imagegen::writeFile((folder / name).string(), bytes)) {
    std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (folder / name).string().c_str());
    std::exit(1);
  }
}

// The iterator range copies the string by its length, not up to a zero byte. The profile seeds
// depend on this, since zero bytes separate their fields.
void putText(const fs::path& folder, const std::string& name, const std::string& text) {
  put(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Fields not set here keep the defaults of Image; a caller that needs another trait, such as
// "cut-record", changes the returned value before it is built.
Image table(std::vector<Entry> entries, uint32_t tableOffset, uint32_t imageSize = 0) {
  Image image;
  image.entries = std::move(entries);
  image.tableOffset = tableOffset;
  image.imageSize = imageSize;
  return image;
}

// Images small enough for quick runs, each showing one trait of the table layout.
std::vector<std::pair<std::string, Image>> tableImages() {
  std::vector<std::pair<std::string, Image>> images;
  images.push_back(
      {"realistic", imagegen::realistic("0160EC20011004", {0x200, 0x801, 0x110, 0x40}, 0x4000)});
  images.push_back(
      {"realistic-b", imagegen::realistic("0220JD20040614", {0x100, 0x31}, 0x3000, MarkerForm::B)});
  // Entries start at multiples of 16: B lies at 0x30 and ends at 0x41, so "-" starts at 0x50 and C
  // at 0x70. The entry "-" takes up space but has no line in the list, so C's offset is right only
  // if "-" is skipped after its size is counted.
  images.push_back({"at-zero", table({{"RESET", 0x30}, {"B", 0x11}, {"-", 0x20}, {"C", 3}}, 0)});
  images.push_back(
      {"deep", table({{"RESET", 0x100}, {"IOPBOOT", 0x41}, {"EXTINFO", 0x10, 0x10}}, 0x400)});
  // The table search moves in steps of 16 bytes from 0. It looks at 0x40 and 0x50 and so steps
  // over a RESET at 0x48, which must not be taken as a table.
  images.push_back({"misaligned", table({{"RESET", 0x20}, {"B", 4}}, 0x48)});
  // These offsets need 64 bits: HUGE starts at 0x40, NEXT at 0x100000040 and LAST at 0x200000030.
  // Sums kept in 32 bits would wrap round to 0x40 and 0x30.
  images.push_back(
      {"huge-sizes",
       table({{"RESET", 0x40}, {"HUGE", 0xFFFFFFFFu}, {"NEXT", 0xFFFFFFF0u}, {"LAST", 1}}, 0x40)});
  // A name of ten bytes fills its field and leaves no room for an ending zero, so a reader must
  // stop by length. The 0xFF bytes also show whether characters are handled as unsigned: taken as
  // negative values they would pass for control bytes.
  images.push_back(
      {"ten-letters",
       table({{"RESET", 0x40}, {"ABCDEFGHIJ", 7}, {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9}},
             0x50)});
  // Names with a meaning to the file system are still valid table entries: they must be listed
  // like the others, and listing them must create no file.
  images.push_back(
      {"hostile-names",
       table({{"RESET", 0x40}, {"..", 8}, {"/x", 8}, {"C:x", 8}, {"CON", 8}, {"a\\b", 8}}, 0x60)});
  // The image ends 7 bytes into the third record: 0x40 for the table's start, 32 for the records
  // of RESET and B, then 7. Bytes past the end count as zero, so C keeps its name but reads with
  // size 0 instead of 4.
  Image cut = table({{"RESET", 0x20}, {"B", 4}, {"C", 4}}, 0x40);
  cut.terminator = false;
  cut.imageSize = 0x40 + 32 + 7;
  images.push_back({"cut-record", cut});
  // RESET and E1 to E209 make 210 entries of 16 bytes each. Their contents end at 0xD20, below the
  // table at 0x1000; with many more entries the table would have to move up.
  std::vector<Entry> many = {{"RESET", 0x10}};
  for (int k = 1; k < 210; ++k) many.push_back({"E" + std::to_string(k), 0x10});
  images.push_back({"over-200", table(many, 0x1000)});
  return images;
}

void romfsSeeds(const fs::path& folder) {
  for (const auto& [name, image] : tableImages()) put(folder, name, imagegen::build(image));
  put(folder, "empty", {});
  // Six bytes are enough for a table: the search compares "RESET" with its ending zero, and the
  // rest of the record counts as zero. The result is one entry of size 0.
  put(folder, "reset-only", {'R', 'E', 'S', 'E', 'T', 0});
}

void versionSeeds(const fs::path& folder) {
  // The image gets no table entries, only version records at the given offsets, so these seeds
  // exercise the record search on its own.
  const auto withVersions = [](std::vector<imagegen::VersionRecord> versions, uint32_t size) {
    Image image;
    image.versions = std::move(versions);
    image.imageSize = size;
    return imagegen::build(image);
  };
  put(folder, "form-a", withVersions({{0x100, "0120EC20001213", MarkerForm::A, 0}}, 0x400));
  put(folder, "form-b", withVersions({{0x35, "0250AD20100301", MarkerForm::B, 0x7F}}, 0x200));
  put(folder, "both-forms",
      withVersions({{0x80, "0160JC20011004", MarkerForm::B, 0x11},
                    {0x120, "0100TD19991231", MarkerForm::A, 0}},
                   0x200));
  put(folder, "near-start", withVersions({{0, "0110EC20000101", MarkerForm::A, 0}}, 0x40));
  put(folder, "cut-marker",
      withVersions({{0x20, "0120EC20001213", MarkerForm::A, 0}}, 0x20 + 16 + 5));
  // The length 14 is given because a string made from the literal alone would end at its first
  // zero byte. The pieces hold 13 characters, and the literal's own ending zero is the 14th. They
  // are split after each \0 because a digit right behind it would join the escape: "\020" is one
  // byte, 0x10, not a zero followed by "20".
  put(folder, "zero-bytes",
      withVersions({{0x40,
                     std::string("0\0"
                                 "20aX"
                                 "20\0"
                                 "12\0"
                                 "3",
                                 14),
                     MarkerForm::A, 0}},
                   0x80));
  put(folder, "realistic",
      imagegen::build(imagegen::realistic("0190ED20060823", {0x300, 0x81}, 0x4000)));
  put(folder, "no-marker", imagegen::seededBytes(3, 0x300));
}

void imageScanSeeds(const fs::path& folder) {
  romfsSeeds(folder);
  versionSeeds(folder);
  Image whole = imagegen::realistic("0120EC20001213", {0x200, 0x801, 0x110}, 0x4000);
  put(folder, "whole", imagegen::build(whole));
  whole.imageSize = 0x1800;
  put(folder, "cut-short", imagegen::build(whole));
  // The same Image is changed step by step, so the full size must be put back first; otherwise
  // "damaged" would be cut short as well.
  whole.imageSize = 0x4000;
  // The table holds sizes, not offsets, and a reader adds them up. With 16 bytes more here, the
  // entry after this one is looked for 16 bytes further on.
  whole.entries[1].fileSize += 16;
  whole.entries[2].fileSize = 0x10;
  put(folder, "damaged", imagegen::build(whole));
}

void knownListSeeds(const fs::path& folder) {
  const std::string header = "sha1,md5,crc32,size,name,romver,models,kind,sources,note\n";
  // The second row has only an MD5, which is enough since a row needs just one of the three
  // hashes. Its note is quoted, with a comma and doubled quotes inside, and its line ends in
  // "\r\n" where the others end in "\n".
  putText(folder, "csv",
          "# a comment\n" + header +
              "aea061e6e263fdcc1c4fdbd68553ef78dae74263,acf4730ceb38ac9d8c7d8e21f2614600,b7ef81a9,"
              "4194304,ps2-0100j-20000117.bin,0100JC20000117,SCPH-10000,console,mame,\n"
              ",54ecde087258557e2ddb5c3ddb004028,,,ps2-0170jd-20030206-083919.bin,0170JD20030206,"
              "DTL-H50000,devkit,duckstation,\"a \"\"quoted\"\", note\"\r\n");
  // Covers a DOCTYPE with an outside DTD, an entity in a text, a name with a folder in front, and
  // a rom without any hash, which must not become a row.
  putText(folder, "dat",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management "
          "Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n<datafile>\n<header>"
          "<name>x</name></header>\n<game name=\"g\"><description>d &amp; e</description>\n"
          "<rom name=\"bios/ps2-0160a-20011004.bin\" size=\"4194304\" crc=\"b7ef81a9\" "
          "md5=\"acf4730ceb38ac9d8c7d8e21f2614600\" "
          "sha1=\"aea061e6e263fdcc1c4fdbd68553ef78dae74263\"/>\n"
          "<rom name=\"n\" status=\"nodump\"/></game>\n</datafile>\n");
}

void clrmameproSeeds(const fs::path& folder) {
  // Mixes bare and quoted names, a rom without SHA-1, one without any hash, and a nested group
  // after "flags", whose closing bracket must not be taken for the end of the rom.
  putText(folder, "system.dat",
          "clrmamepro (\n\tname \"System\"\n\tversion 2026.08\n)\n\ngame (\n\tname \"System\"\n"
          "\tcomment \"3DO\"\n\trom ( name panafz1.bin size 1048576 crc c8c8ff89 md5 "
          "f47264dd47fe30f73ab3c010015c155b )\n\tcomment \"Sony - PlayStation 2\"\n"
          "\trom ( name \"pcsx2/bios/ps2-0100j-20000117.bin\" size 4194304 crc b7ef81a9 md5 "
          "acf4730ceb38ac9d8c7d8e21f2614600 sha1 aea061e6e263fdcc1c4fdbd68553ef78dae74263 )\n"
          "\trom ( name pcsx2/bios/gone.bin size 4194304 status nodump flags ( a b ) )\n)\n");
  // Here whole blocks stand on one line, so a reader cannot rely on line ends to separate fields.
  // The last block nests empty groups three deep, with balanced brackets.
  putText(folder, "games.dat",
          "game ( name \"PS2 (a)\" description x rom ( name a.bin size 2097152 crc 01234567 ) )\n"
          "game ( name b rom ( name \"../b.bin\" crc 89abcdef ) rom ( name c.bin ) )\n"
          "resource ( name r ( ( ( ) ) ) )\n");
}

// The seeds are stored as name0, name1 and so on, because entries such as "/etc" or ".." cannot be
// file names themselves; the name under test is the content. No ending zero is written, as it
// would count as part of the name. "AUX .x" is a device name because the blank before the dot is
// dropped.
void fileNameSeeds(const fs::path& folder) {
  const char* const names[] = {"RESET",   "ROMDIR",       "IOPBOOT.X", "ABCDEFGHIJ", "-",
                               "..",      "/etc",         "C:x",       "a\\b",       "CON",
                               "nul.txt", "COM1",         "LPT9.x",    "AUX .x",     "name.",
                               "name ",   "\xFF\xFF\xFF", "CONIN$"};
  int k = 0;
  for (const char* n : names) putText(folder, "name" + std::to_string(k++), n);
}

// Profile seeds: section, key and value to write, each ending with a zero byte, then the
// text of the file before the write.
void profileSeeds(const fs::path& folder) {
  // Built by count, since a string made from the literal "\0" would be empty and the fields would
  // run together.
  const std::string z(1, '\0');
  putText(folder, "settings",
          "corvane" + z + "screen" + z + "true" + z +
              "[corvane]\r\nscreen=false\r\nbiosdir=C:\\PS2\\BIOS\\\r\n");
  // The key is not there yet, so a line must be added. The text has only LF line ends, and the
  // write must not bring in a CR.
  putText(
      folder, "new-key",
      "corvane" + z + "biosdir" + z + "/home/user/bios files/" + z + "[corvane]\nscreen=true\n");
  // Names match without regard to case, so the write belongs to SCREEN under [Corvane]; the screen
  // key under [other] must keep its value.
  putText(folder, "other-sections",
          "corvane" + z + "screen" + z + "false" + z +
              "; kept comment\n[other]\nscreen=keep\n[Corvane]\nSCREEN=true\n[last]\nx=1\n");
  // The key is itself "\r\n" and the value is empty, hence two zero bytes in a row. The target
  // lets this one key with line breaks through, and only with an empty value.
  putText(folder, "log",
          "SCPH-1.bin" + z + "\r\n" + z + z +
              "[SCPH-1.bin]\r\nBuild=01.20\r\nRegion=Europe \r\nMachine=Console\r\n"
              "Year=2000\r\nMonth=12\r\nDay=13\r\nFilesize=4194304\r\nIntegrity=100%\r\n\r\n=\r\n");
  // The third zero byte must stay although nothing follows it: without it the target returns
  // before it reads or writes anything.
  putText(folder, "empty-file", "s" + z + "k" + z + "v" + z);
  // The key " key " matches "key" once blanks are trimmed. The value has blanks at its ends, so it
  // need not read back as written, but the other keys must still be unchanged.
  putText(folder, "odd-lines",
          "a b" + z + " key " + z + " v = w " + z +
              "junk line\n[a b]\n key = x \n=novalue\n[unterminated\nk=v\n[]\nq=1\n");
}

// Small zips of each form the reader takes and of each way it refuses a member.
void zipArchiveSeeds(const fs::path& folder) {
  const auto one = [](zipgen::Member m) {
    zipgen::Archive a;
    a.members.push_back(std::move(m));
    return a;
  };
  // The method is the ZIP format's number: 0 is stored, 8 deflate and 12 bzip2. The data is passed
  // unpacked.
  const auto member = [](const std::string& name, std::vector<uint8_t> data, uint16_t method) {
    zipgen::Member m;
    m.name = name;
    m.data = std::move(data);
    m.method = method;
    return m;
  };
  const std::vector<uint8_t> image =
      imagegen::build(imagegen::realistic("0160EC20011004", {0x200, 0x81}, 0x2000));
  const std::vector<uint8_t> noise = imagegen::seededBytes(5, 0x600);
  put(folder, "stored", zipgen::build(one(member("a.bin", image, 0))));
  put(folder, "deflated", zipgen::build(one(member("a.bin", image, 8))));
  // Besides two plain members this holds a folder entry ("c/", no data) and a name that climbs out
  // of its folder, so one archive mixes different kinds of member.
  zipgen::Archive several;
  several.members = {member("a", image, 8), member("b", noise, 0), member("c/", {}, 0),
                     member("../d", noise, 8)};
  several.comment = "a comment";
  put(folder, "several", zipgen::build(several));
  zipgen::Archive wide = several;
  for (zipgen::Member& m : wide.members) m.zip64 = true;
  wide.zip64End = true;
  put(folder, "zip64", zipgen::build(wide));
  // The members still have zip64 set from the seed before, so this one combines both traits.
  for (zipgen::Member& m : wide.members) m.descriptor = true;
  put(folder, "zip64-descriptors", zipgen::build(wide));
  zipgen::Member m = member("a", noise, 8);
  m.descriptor = true;
  put(folder, "descriptor", zipgen::build(one(m)));
  // From here m is made anew before each change, so that every seed shows one fault only and
  // nothing carries over from the one before.
  m = member("a", noise, 8);
  // Bit 0 of a member's flags marks it as encrypted.
  m.flags = 1;
  put(folder, "encrypted", zipgen::build(one(m)));
  put(folder, "bzip2", zipgen::build(one(member("a", noise, 12))));
  m = member("a", noise, 8);
  m.crc = 1;
  put(folder, "wrong-crc", zipgen::build(one(m)));
  m = member("a", noise, 8);
  // The member really holds 0x600 bytes, so the stated size is far too small.
  m.size = 10;
  put(folder, "wrong-size", zipgen::build(one(m)));
  m = member("a", noise, 8);
  m.localName = "b";
  put(folder, "local-differs", zipgen::build(one(m)));
  zipgen::Archive shared;
  shared.members = {member("a", image, 8), member("b", image, 8)};
  // Both members now point at the start of the archive, so they claim the same bytes.
  shared.members[1].offset = 0;
  put(folder, "overlap", zipgen::build(shared));
  m = member("bomb", {}, 8);
  m.packed = zipgen::deflateZeros(8 << 20);
  put(folder, "bomb", zipgen::build(one(m)));
  // Here m is kept on purpose: the packed zeros stay those made for 8 MiB while the stated size
  // drops to 1 MiB. A reader that trusts the stated size would get more than it expects.
  m.size = 1 << 20;
  put(folder, "bomb-lying", zipgen::build(one(m)));
  put(folder, "empty-archive", zipgen::build({}));
}

// One small part of each kind (the font ROM and the encrypted area cut short to fit).
std::vector<std::pair<std::string, std::vector<uint8_t>>> smallParts() {
  imagegen::Rom0Part rom0;
  rom0.osdver = "0160AEng";
  rom0.buildStamp = "20020207-164243";
  rom0.ps1ver = "1.10";
  rom0.size = 0x6000;
  return {{"rom0", imagegen::rom0Part(rom0)},
          {"rom1", imagegen::rom1Part({})},
          {"rom1-regions", imagegen::rom1Part({{"3.11J", "3.11U"}, "3.11", 1})},
          {"rom2-cut", imagegen::rom2Part(1963188, 0x3000)},
          {"rom2-small", imagegen::rom2Part(0x800)},
          {"erom", imagegen::eromPart(0x400)},
          {"nvm", imagegen::nvmPart("SCPH-39001", false)},
          {"nvm-dragon", imagegen::nvmPart("SCPH-77004", true, 'E')},
          {"nvm-emulator", imagegen::nvmPart("SCPH-39001", false, 0, 1, true)},
          {"mec", imagegen::mecPart(2, 5, 4)},
          {"mec-default", imagegen::mecPart(3, 6, 2)}};
}

// The seed's name does not reach the target, which picks a file name by the first byte modulo the
// length of its own list. A part may therefore be read under the name of another kind.
void partsSeeds(const fs::path& folder) {
  for (const auto& [name, bytes] : smallParts()) put(folder, name, bytes);
}

// Folders in the dump-set target's record form: name length, name, 2-byte length, bytes.
void dumpSetsSeeds(const fs::path& folder) {
  const auto parts = smallParts();
  // An unknown kind gives empty bytes, not an error, so a misspelt kind below would quietly turn
  // into a file of length 0.
  const auto bytesOf = [&](const std::string& kind) {
    for (const auto& [name, bytes] : parts)
      if (name == kind) return bytes;
    return std::vector<uint8_t>{};
  };
  const auto folderOf = [&](const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<uint8_t> out;
    for (const auto& [name, kind] : files) {
      const std::vector<uint8_t> bytes = bytesOf(kind);
      // Lengths are cut to their fields without a check: a name may have at most 255 bytes and a
      // part at most 65535. Anything longer would make the target read the rest of the seed out of
      // step.
      out.push_back(static_cast<uint8_t>(name.size()));
      out.insert(out.end(), name.begin(), name.end());
      // Low byte first, as the target reads it: a part of 0x6000 bytes is written as 00 60.
      out.push_back(static_cast<uint8_t>(bytes.size()));
      out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
  };
  // The four names share a stem but differ in letter case, and the second adds its ending to the
  // full name of the first instead of replacing ".bin".
  put(folder, "emulator",
      folderOf({{"scph39001.bin", "rom0"},
                {"scph39001.bin.rom1", "rom1"},
                {"SCPH39001.NVM", "nvm"},
                {"scph39001.mec", "mec-default"}}));
  put(folder, "biosdrain",
      folderOf({{"BIOS.rom0", "rom0"},
                {"BIOS.rom1", "rom1"},
                {"BIOS.erom", "erom"},
                {"BIOS.nvm", "nvm-dragon"},
                {"BIOS.mec", "mec"}}));
  put(folder, "ps2ident",
      folderOf({{"SCPH-39001_BOOT_ROM.bin", "rom0"}, {"SCPH-39001_NVM.bin", "nvm"}}));
  // The last file, "rom1.bin", shares no stem with the others, so its name alone does not tie it
  // to them.
  put(folder, "pcdumper",
      folderOf({{"SCPH-50009_BIOS_V10_CHN_190.BIN", "rom0"},
                {"SCPH-50009_BIOS_V10_CHN_190.ROM2", "rom2-cut"},
                {"SCPH-50009_BIOS_V10_CHN_190.MEC", "mec"},
                {"rom1.bin", "rom1"}}));
}

}  // namespace

// Status 2 means wrong usage, while 1 comes from a failed write in put. The output folder need not
// exist beforehand. Each call has a folder of its own, so their order does not matter.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_seeds <folder>\n", stderr);
    return 2;
  }
  const fs::path out = argv[1];
  romfsSeeds(out / "romfs");
  versionSeeds(out / "version");
  imageScanSeeds(out / "imageScan");
  knownListSeeds(out / "knownList");
  clrmameproSeeds(out / "clrmamepro");
  fileNameSeeds(out / "fileName");
  profileSeeds(out / "profile");
  zipArchiveSeeds(out / "zipArchive");
  partsSeeds(out / "parts");
  dumpSetsSeeds(out / "dumpSets");
  return 0;
}
