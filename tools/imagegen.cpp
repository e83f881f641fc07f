// Builds synthetic images by the same layout rules the extractor reads them with.
#include "imagegen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace imagegen {

namespace {

// The two forms differ in bytes 4 and 5 alone. build() replaces byte 4 of form B with the record's
// own value.
constexpr uint8_t markerA[8] = {0x62, 0x01, 0x04, 0x00, 0x1D, 0x3E, 0x39, 0x38};
constexpr uint8_t markerB[8] = {0x62, 0x01, 0x04, 0x00, 0x00, 0x40, 0x39, 0x38};

// Writes `bytes` at `offset`, growing `image` as needed unless its size is fixed.
void put(std::vector<uint8_t>& image, uint64_t offset, const uint8_t* bytes, size_t count,
         uint64_t limit) {
  // What lies at or past the limit is dropped without a word: with limit 100, 8 bytes at offset 96
  // leave 4 written. A gap between the old end and the offset is filled with zeros.
  if (offset >= limit || count == 0) return;
  count = static_cast<size_t>(std::min<uint64_t>(count, limit - offset));
  if (image.size() < offset + count) image.resize(offset + count, 0);
  std::memcpy(image.data() + offset, bytes, count);
}

// Lays out one 16-byte record per entry: the name in bytes 0 to 9, the extended-information size
// in 10 and 11, the file size in 12 to 15, both low byte first. Offsets are not stored; a reader
// has to add up the sizes, as fileOffsets() does.
std::vector<uint8_t> tableBytes(const Image& image) {
  std::vector<uint8_t> table;
  for (const Entry& e : image.entries) {
    uint8_t record[16] = {};
    // A longer name is cut to 10 bytes and a shorter one padded with zeros; a name of exactly 10
    // bytes has no NUL after it.
    std::memcpy(record, e.name.data(), std::min<size_t>(e.name.size(), 10));
    record[10] = static_cast<uint8_t>(e.extInfoSize);
    record[11] = static_cast<uint8_t>(e.extInfoSize >> 8);
    for (int b = 0; b < 4; ++b) record[12 + b] = static_cast<uint8_t>(e.fileSize >> (8 * b));
    table.insert(table.end(), record, record + 16);
  }
  // The terminator is one more record, all zero.
  if (image.terminator) table.resize(table.size() + 16, 0);
  return table;
}

}  // namespace

std::vector<uint32_t> fileOffsets(const std::vector<Entry>& entries) {
  std::vector<uint32_t> offsets;
  uint32_t current = 0;
  for (const Entry& e : entries) {
    offsets.push_back(current);
    // Each file starts on a multiple of 16. A 20-byte file at 0 puts the next at (0 + 20 + 16) &
    // ~15 = 32, while a 32-byte file adds no padding. The sum is kept in 32 bits, so crafted sizes
    // can wrap it.
    current = (e.fileSize & 15u) == 0 ? current + e.fileSize : (current + e.fileSize + 16u) & ~15u;
  }
  return offsets;
}

// The same seed gives the same bytes on every run, and a shorter count gives the beginning of a
// longer one. build() relies on the latter when it cuts an entry at the end of the image.
std::vector<uint8_t> seededBytes(uint32_t seed, size_t count) {
  std::vector<uint8_t> bytes(count);
  uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (size_t k = 0; k < count; k += 8) {
    // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Each number yields eight bytes, low byte first; for a count of 10 the second number gives
    // just two.
    for (size_t b = 0; b < 8 && k + b < count; ++b)
      bytes[k + b] = static_cast<uint8_t>(z >> (8 * b));
  }
  return bytes;
}

// Given content is cut or zero-padded to fileSize, so the size in the table and the data agree.
// Empty content means seeded bytes, not an empty file.
std::vector<uint8_t> entryData(const Entry& entry) {
  if (!entry.content.empty()) {
    std::vector<uint8_t> data = entry.content;
    data.resize(entry.fileSize, 0);
    return data;
  }
  return seededBytes(entry.seed, entry.fileSize);
}

// The order of writing matters, since later bytes replace earlier ones: first the entries' data,
// then the directory table, then the version records. That is how the table lands on the zeros
// ROMDIR carries as content.
std::vector<uint8_t> build(const Image& image) {
  // An imageSize of 0 means no fixed size, and the image then grows to the last byte written.
  const uint64_t limit = image.imageSize ? image.imageSize : UINT64_MAX;
  std::vector<uint8_t> bytes;
  const std::vector<uint32_t> offsets = fileOffsets(image.entries);
  for (size_t k = 0; k < image.entries.size(); ++k) {
    const Entry& e = image.entries[k];
    if (e.fileSize == 0) continue;
    // Entries far out (crafted sizes near 2^32) are never materialised.
    if (static_cast<uint64_t>(offsets[k]) + e.fileSize > (64u << 20) && !image.imageSize) continue;
    if (offsets[k] >= limit) continue;
    const uint64_t wanted = std::min<uint64_t>(e.fileSize, limit - offsets[k]);
    // Shortening a copy before its data are made keeps a huge fileSize from being allocated. The
    // table is still written from the original entry, so it states the full size even when the
    // data are cut.
    Entry cut = e;
    cut.fileSize = static_cast<uint32_t>(wanted);
    const std::vector<uint8_t> data = entryData(cut);
    put(bytes, offsets[k], data.data(), data.size(), limit);
  }
  const std::vector<uint8_t> table = tableBytes(image);
  put(bytes, image.tableOffset, table.data(), table.size(), limit);
  for (const VersionRecord& v : image.versions) {
    uint8_t record[24] = {};
    std::memcpy(record, v.text.data(), std::min<size_t>(v.text.size(), 14));
    // The text takes up to 14 bytes, bytes 14 and 15 stay zero and the marker follows at 16. All
    // 24 bytes are written, over whatever an entry put there.
    std::memcpy(record + 16, v.form == MarkerForm::A ? markerA : markerB, 8);
    if (v.form == MarkerForm::B) record[16 + 4] = v.formBByte4;
    put(bytes, v.offset, record, sizeof record, limit);
  }
  // put() never went past the limit, so this can only add zeros up to the fixed size.
  if (image.imageSize) bytes.resize(image.imageSize, 0);
  return bytes;
}

// Cuts the file out of the finished image rather than calling entryData(), so a table or version
// record written over it is included, as is a cut at the image's end. The index must be that of an
// existing entry.
std::vector<uint8_t> expectedFile(const Image& image, size_t index) {
  const std::vector<uint8_t> bytes = build(image);
  // Held in 64 bits, so that adding a file size near 2^32 does not wrap.
  const uint64_t offset = fileOffsets(image.entries)[index];
  const uint64_t end = std::min<uint64_t>(offset + image.entries[index].fileSize, bytes.size());
  if (offset >= end) return {};
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset),
                              bytes.begin() + static_cast<long>(end));
}

// Entries 0 to 3 are RESET, ROMDIR, EXTINFO and ROMVER, and both this function and rom0Part()
// reach them by index, so nothing may be inserted before or between them. Sizes are settled first
// and offsets taken last, because ROMDIR's size decides where ROMVER lies.
Image realistic(const std::string& versionText, const std::vector<uint32_t>& moduleSizes,
                uint32_t totalSize, MarkerForm form, uint32_t seed) {
  static const char* const moduleNames[] = {
      "IOPBOOT", "EELOAD",  "SYSMEM",  "LOADCORE", "EXCEPMAN",  "INTRMANP", "SSBUSC", "DMACMAN",
      "TIMRMAN", "SYSCLIB", "HEAPLIB", "OSDSYS",   "THREADMAN", "VBLANK",   "IOMAN",  "MODLOAD"};
  Image image;
  const uint32_t tableOffset = 0x2700;
  image.tableOffset = tableOffset;
  // RESET is exactly as long as the table's offset, a multiple of 16, so ROMDIR's data begin where
  // the table is written.
  image.entries.push_back({"RESET", tableOffset, 0, {}, seed});
  image.entries.push_back({"ROMDIR", 0, 0, {}, 0});  // size set below: the table itself
  image.entries.push_back({"EXTINFO", 0x1A30, 0, {}, seed + 1});
  std::vector<uint8_t> romver(versionText.begin(), versionText.end());
  // The text is cut or filled with '0' to 14 characters, which puts the marker at byte 16 of the
  // entry, the place build() writes it to.
  romver.resize(14, '0');
  romver.push_back('\n');
  romver.push_back(0);
  romver.insert(romver.end(), form == MarkerForm::A ? markerA : markerB,
                (form == MarkerForm::A ? markerA : markerB) + 8);
  image.entries.push_back({"ROMVER", static_cast<uint32_t>(romver.size()), 0, romver, 0});
  for (size_t k = 0; k < moduleSizes.size(); ++k) {
    // After sixteen modules the names start over, so a longer list has entries of the same name.
    const std::string name = moduleNames[k % (sizeof moduleNames / sizeof *moduleNames)];
    image.entries.push_back({name,
                             moduleSizes[k],
                             static_cast<uint16_t>(k % 3 ? 0x10 : 0),
                             {},
                             seed + 10 + static_cast<uint32_t>(k)});
    // Every third module, from the second on, is followed by an entry named "-". These share one
    // seed and size and so hold the same bytes.
    if (k % 3 == 1) image.entries.push_back({"-", 0x400, 0, {}, seed + 100});
  }
  // The entries' extended-information sizes add up to EXTINFO's length, as in real images.
  uint32_t extInfoTotal = 0;
  for (const Entry& entry : image.entries) extInfoTotal += entry.extInfoSize;
  // RESET takes what the others leave: six modules with 0x10 each make 0x60, so RESET gets 0x1A30
  // - 0x60 = 0x19D0. If they already need more than EXTINFO holds, EXTINFO grows instead.
  if (extInfoTotal <= image.entries[2].fileSize)
    image.entries[0].extInfoSize = static_cast<uint16_t>(image.entries[2].fileSize - extInfoTotal);
  else
    image.entries[2].fileSize = extInfoTotal;
  // One record more than there are entries, for the terminator. Ten modules with three "-" entries
  // and the four fixed ones make 17 entries, so 16 * 18 = 0x120 bytes.
  image.entries[1].fileSize = static_cast<uint32_t>(16 * (image.entries.size() + 1));
  // ROMDIR's data are the table itself: write the table there and nothing else.
  image.entries[1].content = std::vector<uint8_t>(image.entries[1].fileSize, 0);
  // For that table of 0x120 bytes ROMVER lies at 0x2700 + 0x120 + 0x1A30 = 0x4250.
  const std::vector<uint32_t> offsets = fileOffsets(image.entries);
  image.versions.push_back({offsets[3], versionText, form, 0x2A});
  image.imageSize = totalSize;
  return image;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose() comes first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

void writeSamples(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string dir = folder + "/";
  // Sizes such as 0x8001 and 0x977 are no multiples of 16, so the samples also have padding
  // between files.
  const std::vector<uint32_t> modules = {0x3200, 0x8001,  0x1100, 0x6000, 0x2F0A,
                                         0x4000, 0x10000, 0x977,  0x1800, 0x30000};
  struct Sample {
    const char* file;
    const char* version;
    uint32_t size;
    MarkerForm form;
  };
  const Sample samples[] = {
      {"japan-0100.bin", "0100JC20000117", 4194304, MarkerForm::A},
      {"usa-0160.bin", "0160AC20011004", 4194304, MarkerForm::B},
      {"europe-0200.bin", "0200EC20040614", 4194304, MarkerForm::A},
      {"devkit-0120.bin", "0120TD20000902", 2097152, MarkerForm::B},
      {"region-free-0190.bin", "0190HC20020207", 4194304, MarkerForm::A},
  };
  uint32_t seed = 3;
  for (const Sample& s : samples) {
    writeFile(dir + s.file, build(realistic(s.version, modules, s.size, s.form, seed)));
    // realistic() uses seeds up to 100 above the one it gets, or 10 plus the module's index, so
    // steps of 1000 keep the images' seeds apart. The first image has seed 3, which its copy below
    // repeats.
    seed += 1000;
  }
  // A byte-identical copy of the first image.
  writeFile(dir + "japan-0100-copy.bin",
            build(realistic(samples[0].version, modules, samples[0].size, samples[0].form, 3)));
  const std::string notes = "Not a BIOS image: a note kept in the folder by mistake.\r\n";
  writeFile(dir + "readme-not-a-bios.bin", std::vector<uint8_t>(notes.begin(), notes.end()));
}

namespace {

std::vector<uint8_t> textBytes(const std::string& text, char end) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(static_cast<uint8_t>(end));
  return bytes;
}

// "2002" -> 0x2002: the digits read as BCD.
uint16_t bcdWord(const std::string& digits) {
  return static_cast<uint16_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

// A size of 0x21 becomes 0x30, and one that is already a multiple of 16 stays.
void padTo16(std::vector<uint8_t>& bytes) { bytes.resize((bytes.size() + 15) & ~size_t{15}, 0); }

// Hyphens and blanks are dropped and letters lowered, so "AB-12 C" gives "ab12c".
std::string lowerStem(const std::string& model) {
  std::string stem;
  for (char c : model)
    if (c != '-' && c != ' ')
      stem += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stem;
}

}  // namespace

// Takes a realistic() image and changes it before building. New entries go at the end, which keeps
// the first four indices valid, and the sizes and offsets that depend on the entry count are then
// worked out again. romver needs at least six characters, or substr() throws when no romgenDate is
// given.
std::vector<uint8_t> rom0Part(const Rom0Part& part) {
  Image image = realistic(part.romver, {0x300, 0x181, 0x220}, part.size, MarkerForm::A, part.seed);
  if (!part.osdver.empty()) {
    const std::vector<uint8_t> text = textBytes(part.osdver, '\n');
    image.entries.push_back({"OSDVER", static_cast<uint32_t>(text.size()), 0, text, 0});
  }
  if (!part.ps1ver.empty()) {
    const std::vector<uint8_t> text = textBytes(part.ps1ver, '\n');
    image.entries.push_back({"PS1VER", static_cast<uint32_t>(text.size()), 0, text, 0});
  }
  if (part.addrom2) image.entries.push_back({"ADDROM2", 0x120, 0, {}, part.seed + 200});
  // The table grew: ROMDIR covers it, and the data after it (ROMVER's record) moved.
  image.entries[1].fileSize = static_cast<uint32_t>(16 * (image.entries.size() + 1));
  image.entries[1].content.assign(image.entries[1].fileSize, 0);
  image.versions[0].offset = fileOffsets(image.entries)[3];
  if (!part.buildStamp.empty()) {
    // RESET's date and version fields (12 bytes), then ROMDIR's comment: header, stamp, rest.
    Entry& extinfo = image.entries[2];
    // The seeded bytes are made explicit as content first, so that single fields can be replaced
    // and the rest stay as they were.
    std::vector<uint8_t> bytes = entryData(extinfo);
    const uint8_t fields[16] = {0,    0,    4, 1, 0x07, 0x02, 0x02, 0x20,
                                0x60, 0x01, 0, 2, 0,    0,    0x20, 3};
    std::copy(std::begin(fields), std::end(fields), bytes.begin());
    const std::string comment = part.buildStamp + ",synthetic,made-up";
    // The stamp and the 18 characters added to it must fit in what EXTINFO has after its first 16
    // bytes.
    std::copy(comment.begin(), comment.end(), bytes.begin() + 0x10);
    extinfo.content = bytes;
  }
  const std::string date = part.romgenDate.empty() ? part.romver.substr(6, 8) : part.romgenDate;
  Entry& reset = image.entries[0];
  reset.content = entryData(reset);
  // For "20011004" monthDay is 0x1004 and year 0x2001. Stored low byte first they make the bytes
  // 04 10 01 20 at offset 0x100 of RESET.
  const uint16_t monthDay = bcdWord(date.substr(4, 4)), year = bcdWord(date.substr(0, 4));
  const uint8_t words[4] = {static_cast<uint8_t>(monthDay), static_cast<uint8_t>(monthDay >> 8),
                            static_cast<uint8_t>(year), static_cast<uint8_t>(year >> 8)};
  std::copy(std::begin(words), std::end(words), reset.content.begin() + 0x100);
  return build(image);
}

// Puts the given files behind RESET, ROMDIR and EXTINFO, with no version record. An imageSize of 0
// lets the image end with its last data.
Image regionImage(const std::vector<Entry>& files, uint32_t resetSize, uint32_t seed,
                  uint32_t imageSize) {
  Image image;
  // The table is written at resetSize while ROMDIR's data begin at the next multiple of 16, so
  // rounding up makes the two the same place.
  resetSize = (resetSize + 15) & ~15u;
  image.tableOffset = resetSize;
  image.entries.push_back({"RESET", resetSize, 0, {}, seed});
  // Three fixed entries and the terminator come on top of the files.
  const uint32_t tableSize = static_cast<uint32_t>(16 * (files.size() + 4));
  image.entries.push_back({"ROMDIR", tableSize, 0, std::vector<uint8_t>(tableSize, 0), 0});
  image.entries.push_back({"EXTINFO", 0x10, 0, {}, seed + 1});
  image.entries.insert(image.entries.end(), files.begin(), files.end());
  image.imageSize = imageSize;
  return image;
}

std::vector<uint8_t> rom1Part(const Rom1Part& part) {
  std::vector<Entry> files;
  for (const std::string& id : part.dvdids) {
    const char letter = id.empty() ? 0 : id.back();
    // With several ids, one that ends in a letter lends it to its entry's name: "3.00E" and
    // "3.00U" give DVDIDE and DVDIDU. A lone id is always plain DVDID.
    const bool suffixed =
        part.dvdids.size() > 1 && std::isalpha(static_cast<unsigned char>(letter));
    const std::vector<uint8_t> text = textBytes(id, '\0');
    files.push_back({suffixed ? std::string("DVDID") + letter : "DVDID",
                     static_cast<uint32_t>(text.size()), 0, text, 0});
  }
  const std::vector<uint8_t> version = textBytes(part.dvdver, '\n');
  files.push_back({"DVDVER", static_cast<uint32_t>(version.size()), 0, version, 0});
  files.push_back({"EROMDRV", 0x801, 0, {}, part.seed});
  files.push_back({"DVDPLAY", 0x1230, 0, {}, part.seed + 1});
  return build(regionImage(files, 0x180, part.seed + 2));
}

std::vector<uint8_t> rom2Part(uint32_t fontSize, uint32_t imageSize, uint32_t seed) {
  return build(regionImage({{"FONTGB", fontSize, 0, {}, seed}, {"FONTDRV", 0x400, 0, {}, seed + 1}},
                           0x100, seed + 2, imageSize));
}

// Seeded bytes alone, with no directory table.
std::vector<uint8_t> eromPart(uint32_t size, uint32_t seed) { return seededBytes(seed, size); }

// Joins the parts in one chip image: rom1, rom2 if wanted, then seeded bytes up to chipSize. Each
// part is padded so that the next begins on a multiple of 16.
std::vector<uint8_t> dvdRomChip(const Rom1Part& rom1, bool withRom2, uint32_t chipSize) {
  std::vector<uint8_t> chip = rom1Part(rom1);
  padTo16(chip);
  if (withRom2) {
    const std::vector<uint8_t> rom2 = rom2Part();
    chip.insert(chip.end(), rom2.begin(), rom2.end());
    padTo16(chip);
  }
  if (chip.size() < chipSize) {
    const std::vector<uint8_t> erom = eromPart(static_cast<uint32_t>(chipSize - chip.size()));
    chip.insert(chip.end(), erom.begin(), erom.end());
  }
  // Cuts the chip when the parts came out longer than chipSize.
  chip.resize(chipSize, 0);
  return chip;
}

std::vector<uint8_t> nvmPart(const std::string& model, bool dragon, char regionLetter,
                             uint32_t seed, bool emulatorMade) {
  std::vector<uint8_t> nvm = emulatorMade ? std::vector<uint8_t>(1024, 0) : seededBytes(seed, 1024);
  const size_t at = dragon ? 0x1B0 : 0x1A0;
  // The 16-byte field is cleared first, so a shorter model ends in zeros instead of seeded bytes.
  // A longer model is cut to 16.
  std::fill(nvm.begin() + static_cast<long>(at), nvm.begin() + static_cast<long>(at) + 16, 0);
  std::copy(model.begin(), model.begin() + static_cast<long>(std::min<size_t>(model.size(), 16)),
            nvm.begin() + static_cast<long>(at));
  if (dragon) {
    // A region letter replaces one byte and leaves its neighbours; without one, the 12 bytes from
    // 0x180 to 0x18B become 0xFF. When dragon is false this area is left alone.
    if (regionLetter)
      nvm[0x180] = static_cast<uint8_t>(regionLetter);
    else
      std::fill(nvm.begin() + 0x180, nvm.begin() + 0x18C, 0xFF);
  }
  return nvm;
}

std::vector<uint8_t> mecPart(uint8_t region, uint8_t major, uint8_t minor, uint8_t systemType) {
  return {region, major, minor, systemType};
}

// Makes the shared parts once, then lets the scheme choose file names and which parts it has a
// file for. The bytes of a part are thus the same under each scheme, apart from Ps2Ident, where
// rom1 and rom2 go into one chip image and no EROM or MEC file is written.
std::vector<SetFile> dumpSet(SetScheme scheme, const SetSpec& spec) {
  Rom0Part rom0 = spec.rom0;
  const std::vector<uint8_t> boot = rom0Part(rom0);
  const std::vector<uint8_t> rom1 = rom1Part(spec.rom1);
  const std::vector<uint8_t> nvm = nvmPart(spec.model, spec.dragon, spec.nvmRegion);
  const std::vector<uint8_t> mec = mecPart(spec.mecRegion, spec.mecMajor, spec.mecMinor);
  std::vector<SetFile> files;
  // The bytes are worked out before the call even when the part is not wanted, which is why the
  // callers pass an empty vector in place of an unneeded rom2Part() or dvdRomChip().
  const auto add = [&](bool wanted, const std::string& name, const std::vector<uint8_t>& bytes) {
    if (wanted) files.push_back({name, bytes});
  };
  const std::string stem = lowerStem(spec.model);
  switch (scheme) {
    case SetScheme::Emulator:
    case SetScheme::EmulatorBinRom1: {
      // A stem "ab12" gives "ab12.rom1" under Emulator and "ab12.bin.rom1" under EmulatorBinRom1;
      // the NVM and MEC names are the same in both.
      const std::string rom = scheme == SetScheme::Emulator ? stem : stem + ".bin";
      add(true, stem + ".bin", boot);
      add(spec.withRom1, rom + ".rom1", rom1);
      add(spec.withRom2, rom + ".rom2", spec.withRom2 ? rom2Part() : std::vector<uint8_t>{});
      add(spec.withNvm, stem + ".nvm", nvm);
      add(spec.withMec, stem + ".mec", mec);
      break;
    }
    case SetScheme::Ps2Ident: {
      // The first four digits choose the chip: "0160" is 160, below 170, so 2 MiB, and "0190"
      // gives 4 MiB. stoi() throws if they do not start with a number.
      const uint32_t chipSize = std::stoi(rom0.romver.substr(0, 4)) < 170 ? 2u << 20 : 4u << 20;
      add(true, spec.model + "_BOOT_ROM.bin", boot);
      add(spec.withRom1, spec.model + "_DVD_ROM.bin",
          spec.withRom1 ? dvdRomChip(spec.rom1, spec.withRom2, chipSize) : std::vector<uint8_t>{});
      add(spec.withNvm, spec.model + "_NVM.bin", nvm);
      break;
    }
    case SetScheme::Biosdrain:
      add(true, "BIOS.rom0", boot);
      add(spec.withRom1, "BIOS.rom1", rom1);
      add(spec.withRom2, "BIOS.rom2", spec.withRom2 ? rom2Part() : std::vector<uint8_t>{});
      add(spec.withErom, "BIOS.erom", eromPart());
      add(spec.withNvm, "BIOS.nvm", nvm);
      add(spec.withMec, "BIOS.mec", mec);
      break;
    case SetScheme::PcDumper: {
      char revision[8];
      std::snprintf(revision, sizeof revision, "%d", spec.pcRevision);
      // For a romver starting "0160" the name ends in "_160." and the part's extension follows.
      const std::string base = spec.model + "_BIOS_V" + revision + "_" + spec.pcRegion + "_" +
                               rom0.romver.substr(1, 3) + ".";
      add(true, base + "BIN", boot);
      add(spec.withRom1, base + "ROM1", rom1);
      add(spec.withRom2, base + "ROM2", spec.withRom2 ? rom2Part() : std::vector<uint8_t>{});
      add(spec.withErom, base + "EROM", eromPart());
      add(spec.withNvm, base + "NVM", nvm);
      add(spec.withMec, base + "MEC", mec);
      break;
    }
  }
  return files;
}

bool writeSet(const std::string& folder, const std::vector<SetFile>& files) {
  std::error_code error;
  // With an error code the call does not throw, and a folder that exists already is no error.
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  for (const SetFile& file : files)
    if (!writeFile(folder + "/" + file.name, file.bytes)) return false;
  return true;
}

}  // namespace imagegen
