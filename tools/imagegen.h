// Synthetic PS2 BIOS images for tests, samples and benchmarks: an image is built from a
// description of its directory table and optional version records. No real dump is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagegen {

struct Entry {
  std::string name;  // up to 10 bytes; a 10-byte name is written with no zero byte
  uint32_t fileSize = 0;
  uint16_t extInfoSize = 0;
  std::vector<uint8_t> content{};  // when empty, contents come from `seed`
  uint32_t seed = 1;
};

enum class MarkerForm { A, B };

struct VersionRecord {
  uint32_t offset = 0;  // where the 14 record bytes start; the marker is at offset + 16
  std::string text;     // 14 characters such as "0120EC20001213"
  MarkerForm form = MarkerForm::A;
  uint8_t formBByte4 = 0x2A;  // byte 4 of a form B marker (any value)
};

struct Image {
  std::vector<Entry> entries;  // table order; the first is normally "RESET"
  uint32_t tableOffset = 0;    // where the table is written (any offset; real ones are 16-aligned)
  bool terminator = true;      // write an all-zero record after the last entry
  std::vector<VersionRecord> versions;
  uint32_t imageSize = 0;  // 0: just past the end of the last file, table and records
};

// Where each entry's data begin, by the extractor's rule (next multiple of 16, 32-bit wrap).
std::vector<uint32_t> fileOffsets(const std::vector<Entry>& entries);

// The bytes of one entry's data as the image holds them (`content`, or bytes from `seed`).
std::vector<uint8_t> entryData(const Entry& entry);

// Deterministic pseudo-random bytes.
std::vector<uint8_t> seededBytes(uint32_t seed, size_t count);

// The whole image. File data are written first, then the table, then the version records,
// so a table or record written inside a file's data shows in that file. Data that would lie
// past `imageSize` are cut.
std::vector<uint8_t> build(const Image& image);

// The bytes an extractor must write for entry `index` of `image`: its data as they lie in the
// built image, cut where the image ends.
std::vector<uint8_t> expectedFile(const Image& image, size_t index);

// A realistic image: RESET code up to the table at `tableOffset`, ROMDIR covering the table,
// EXTINFO, ROMVER holding `versionText` and a marker, `modules` modules of seeded data with
// the given sizes, and "-" padding entries between them; `totalSize` pads the image.
Image realistic(const std::string& versionText, const std::vector<uint32_t>& moduleSizes,
                uint32_t totalSize, MarkerForm form = MarkerForm::A, uint32_t seed = 7);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The sample folder: images that look like real ones for a few regions and both machine
// kinds, one byte-identical copy and one ".bin" file that is not an image.
void writeSamples(const std::string& folder);

// Dump-set parts. Every table, version text, model and region is of the generator's own making:
// they follow the layouts the readers test, never a real console's bytes.
struct Rom0Part {
  std::string romver = "0160AC20020207";
  std::string osdver;      // the OSDVER file's text; none when empty
  std::string buildStamp;  // "YYYYMMDD-HHMMSS" at EXTINFO + 0x10; none when empty
  std::string romgenDate;  // "YYYYMMDD" of the words at 0x100; empty: ROMVER's own date
  std::string ps1ver;      // the PS1VER file's text; none when empty
  bool addrom2 = false;    // an ADDROM2 entry (the font ROM's driver)
  uint32_t size = 0x10000;
  uint32_t seed = 11;
};
std::vector<uint8_t> rom0Part(const Rom0Part& part);

// A table region: RESET of `resetSize` bytes, then its table (ROMDIR, EXTINFO, `files`), then
// the files' data. `imageSize` cuts or pads it (0: just past the last file).
Image regionImage(const std::vector<Entry>& files, uint32_t resetSize = 0x200, uint32_t seed = 5,
                  uint32_t imageSize = 0);

struct Rom1Part {
  std::vector<std::string> dvdids = {"3.02U"};  // one DVDID file each, suffixed by its letter
  std::string dvdver = "3.02U Synthetic";       // the DVDVER file's text
  uint32_t seed = 21;
};
std::vector<uint8_t> rom1Part(const Rom1Part& part);
// The Chinese font ROM: a table with one font file of `fontSize` bytes; `imageSize` cuts it.
std::vector<uint8_t> rom2Part(uint32_t fontSize = 1963188, uint32_t imageSize = 0,
                              uint32_t seed = 31);
// Bytes with no table, as an encrypted DVD ROM looks to a reader.
std::vector<uint8_t> eromPart(uint32_t size = 0x20000, uint32_t seed = 41);
// The whole DVD ROM chip: ROM1, the font ROM when `withRom2`, then the encrypted area to
// `chipSize`.
std::vector<uint8_t> dvdRomChip(const Rom1Part& rom1, bool withRom2, uint32_t chipSize);
// A 1024-byte EEPROM: `model` at 0x1B0 (`dragon`) or 0x1A0; on the Dragon layout the region
// parameters at 0x180 start with `regionLetter` (0: left 0xFF, as on Dragon fats). The other
// bytes are seeded (made-up settings and identifiers), or zero when `emulatorMade`.
std::vector<uint8_t> nvmPart(const std::string& model, bool dragon, char regionLetter = 0,
                             uint32_t seed = 51, bool emulatorMade = false);
// A MechaCon version: region, major, minor, system type.
std::vector<uint8_t> mecPart(uint8_t region, uint8_t major, uint8_t minor, uint8_t systemType = 0);

enum class SetScheme { Emulator, EmulatorBinRom1, Ps2Ident, Biosdrain, PcDumper };
struct SetSpec {
  std::string model = "SCPH-39001";
  Rom0Part rom0{};
  Rom1Part rom1{};
  bool withRom1 = true, withRom2 = false, withErom = true, withNvm = true, withMec = true;
  bool dragon = false;  // the EEPROM's layout
  char nvmRegion = 0;
  uint8_t mecRegion = 1, mecMajor = 3, mecMinor = 6;
  std::string pcRegion = "USA";  // REG of the PC dumper's names
  int pcRevision = 9;            // Vnn of the PC dumper's names
};
struct SetFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
// The files one console's dump holds under `scheme` (the emulator's schemes have no EROM; the
// PS2Ident one puts ROM1, ROM2 and EROM in one chip file and has no MechaCon file).
std::vector<SetFile> dumpSet(SetScheme scheme, const SetSpec& spec);
bool writeSet(const std::string& folder, const std::vector<SetFile>& files);

}  // namespace imagegen
