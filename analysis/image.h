// Image loading and the version record: the size rule for images, loading an image whole,
// the search for the version marker and the decoding of the record into its values. How the
// values are worded for the panel or the log is the front end's business (ui/biosInfo.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Largest accepted image, 4 MiB ("4096kb" to users); a file of exactly this size is accepted.
constexpr uint64_t MAX_IMAGE_SIZE = 4194304;

// The decoded version record and the size facts of its image. The digit texts hold the record
// bytes as characters, a zero byte adding nothing (so "0\0" gives "0").
struct VersionRecord {
  std::string buildHigh, buildLow;  // record bytes 0-1 and 2-3: the build number's two halves
  char region = 0;                  // record byte 4, as it is
  char machine = 0;                 // record byte 5, as it is
  std::string year, month, day;     // record bytes 6-9, 10-11, 12-13
  uint64_t fileSize = 0;
  uint64_t integrity = 0;  // fileSize in percent of MAX_IMAGE_SIZE, the fraction dropped
};

// Size of an open stream in bytes (seek to end, read position, seek back to start); 64-bit so
// that files over 2 GiB are not taken as small. -1 when the stream cannot be measured.
int64_t getFileSize(FILE* stream);

enum class LoadResult { Loaded, CannotOpen, TooLarge };

// Opens `path`, refuses it before reading when it is larger than MAX_IMAGE_SIZE, else reads
// it whole into `image` (resized to the file's size).
LoadResult loadImage(const std::string& path, std::vector<uint8_t>& image);

// Offset of the version record (16 bytes before the first marker of either form), or none.
// A marker less than 16 bytes from the start is skipped and the search goes on.
std::optional<size_t> findVersionRecord(const uint8_t* buffer, size_t size);

// Decodes the 14 record bytes at `recordOffset` (bytes past `size` read as zero, so contribute
// nothing); `fileSize` gives the size facts.
VersionRecord decodeVersionRecord(const uint8_t* buffer, size_t recordOffset, size_t size,
                                  uint64_t fileSize);

enum class IdentifyOutcome { Identified, CannotOpen, TooLarge, NotBios };

struct Identification {
  IdentifyOutcome outcome = IdentifyOutcome::CannotOpen;
  VersionRecord record;  // filled only when identified
};

// Loads, searches and decodes the image at `path`.
Identification identifyImage(const std::string& path);
