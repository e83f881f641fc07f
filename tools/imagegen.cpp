// Builds synthetic images by the same layout rules the extractor reads them with.
#include "imagegen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace imagegen {

namespace {

constexpr uint8_t markerA[8] = {0x62, 0x01, 0x04, 0x00, 0x1D, 0x3E, 0x39, 0x38};
constexpr uint8_t markerB[8] = {0x62, 0x01, 0x04, 0x00, 0x00, 0x40, 0x39, 0x38};

// Writes `bytes` at `offset`, growing `image` as needed unless its size is fixed.
void put(std::vector<uint8_t>& image, uint64_t offset, const uint8_t* bytes, size_t count,
         uint64_t limit) {
  if (offset >= limit || count == 0) return;
  count = static_cast<size_t>(std::min<uint64_t>(count, limit - offset));
  if (image.size() < offset + count) image.resize(offset + count, 0);
  std::memcpy(image.data() + offset, bytes, count);
}

std::vector<uint8_t> tableBytes(const Image& image) {
  std::vector<uint8_t> table;
  for (const Entry& e : image.entries) {
    uint8_t record[16] = {};
    std::memcpy(record, e.name.data(), std::min<size_t>(e.name.size(), 10));
    record[10] = static_cast<uint8_t>(e.extInfoSize);
    record[11] = static_cast<uint8_t>(e.extInfoSize >> 8);
    for (int b = 0; b < 4; ++b) record[12 + b] = static_cast<uint8_t>(e.fileSize >> (8 * b));
    table.insert(table.end(), record, record + 16);
  }
  if (image.terminator) table.resize(table.size() + 16, 0);
  return table;
}

}  // namespace

std::vector<uint32_t> fileOffsets(const std::vector<Entry>& entries) {
  std::vector<uint32_t> offsets;
  uint32_t current = 0;
  for (const Entry& e : entries) {
    offsets.push_back(current);
    current = (e.fileSize & 15u) == 0 ? current + e.fileSize : (current + e.fileSize + 16u) & ~15u;
  }
  return offsets;
}

std::vector<uint8_t> seededBytes(uint32_t seed, size_t count) {
  std::vector<uint8_t> bytes(count);
  uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (size_t k = 0; k < count; k += 8) {
    // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    for (size_t b = 0; b < 8 && k + b < count; ++b)
      bytes[k + b] = static_cast<uint8_t>(z >> (8 * b));
  }
  return bytes;
}

std::vector<uint8_t> entryData(const Entry& entry) {
  if (!entry.content.empty()) {
    std::vector<uint8_t> data = entry.content;
    data.resize(entry.fileSize, 0);
    return data;
  }
  return seededBytes(entry.seed, entry.fileSize);
}

std::vector<uint8_t> build(const Image& image) {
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
    std::memcpy(record + 16, v.form == MarkerForm::A ? markerA : markerB, 8);
    if (v.form == MarkerForm::B) record[16 + 4] = v.formBByte4;
    put(bytes, v.offset, record, sizeof record, limit);
  }
  if (image.imageSize) bytes.resize(image.imageSize, 0);
  return bytes;
}

std::vector<uint8_t> expectedFile(const Image& image, size_t index) {
  const std::vector<uint8_t> bytes = build(image);
  const uint64_t offset = fileOffsets(image.entries)[index];
  const uint64_t end = std::min<uint64_t>(offset + image.entries[index].fileSize, bytes.size());
  if (offset >= end) return {};
  return std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset),
                              bytes.begin() + static_cast<long>(end));
}

Image realistic(const std::string& versionText, const std::vector<uint32_t>& moduleSizes,
                uint32_t totalSize, MarkerForm form, uint32_t seed) {
  static const char* const moduleNames[] = {
      "IOPBOOT", "EELOAD",  "SYSMEM",  "LOADCORE", "EXCEPMAN",  "INTRMANP", "SSBUSC", "DMACMAN",
      "TIMRMAN", "SYSCLIB", "HEAPLIB", "OSDSYS",   "THREADMAN", "VBLANK",   "IOMAN",  "MODLOAD"};
  Image image;
  const uint32_t tableOffset = 0x2700;
  image.tableOffset = tableOffset;
  image.entries.push_back({"RESET", tableOffset, 0, {}, seed});
  image.entries.push_back({"ROMDIR", 0, 0, {}, 0});  // size set below: the table itself
  image.entries.push_back({"EXTINFO", 0x1A30, 0, {}, seed + 1});
  std::vector<uint8_t> romver(versionText.begin(), versionText.end());
  romver.resize(14, '0');
  romver.push_back('\n');
  romver.push_back(0);
  romver.insert(romver.end(), form == MarkerForm::A ? markerA : markerB,
                (form == MarkerForm::A ? markerA : markerB) + 8);
  image.entries.push_back({"ROMVER", static_cast<uint32_t>(romver.size()), 0, romver, 0});
  for (size_t k = 0; k < moduleSizes.size(); ++k) {
    const std::string name = moduleNames[k % (sizeof moduleNames / sizeof *moduleNames)];
    image.entries.push_back({name,
                             moduleSizes[k],
                             static_cast<uint16_t>(k % 3 ? 0x10 : 0),
                             {},
                             seed + 10 + static_cast<uint32_t>(k)});
    if (k % 3 == 1) image.entries.push_back({"-", 0x400, 0, {}, seed + 100});
  }
  // The entries' extended-information sizes add up to EXTINFO's length, as in real images.
  uint32_t extInfoTotal = 0;
  for (const Entry& entry : image.entries) extInfoTotal += entry.extInfoSize;
  if (extInfoTotal <= image.entries[2].fileSize)
    image.entries[0].extInfoSize = static_cast<uint16_t>(image.entries[2].fileSize - extInfoTotal);
  else
    image.entries[2].fileSize = extInfoTotal;
  image.entries[1].fileSize = static_cast<uint32_t>(16 * (image.entries.size() + 1));
  // ROMDIR's data are the table itself: write the table there and nothing else.
  image.entries[1].content = std::vector<uint8_t>(image.entries[1].fileSize, 0);
  const std::vector<uint32_t> offsets = fileOffsets(image.entries);
  image.versions.push_back({offsets[3], versionText, form, 0x2A});
  image.imageSize = totalSize;
  return image;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

void writeSamples(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string dir = folder + "/";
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
    seed += 1000;
  }
  // A byte-identical copy of the first image.
  writeFile(dir + "japan-0100-copy.bin",
            build(realistic(samples[0].version, modules, samples[0].size, samples[0].form, 3)));
  const std::string notes = "Not a BIOS image: a note kept in the folder by mistake.\r\n";
  writeFile(dir + "readme-not-a-bios.bin", std::vector<uint8_t>(notes.begin(), notes.end()));
}

}  // namespace imagegen
