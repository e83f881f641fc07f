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

}  // namespace imagegen
