// Image loading and the version record: the size rule for images, loading an image whole,
// the search for the version marker and the decoding of the record into texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Largest accepted image, 4 MiB ("4096kb" to users); a file of exactly this size is accepted.
constexpr uint64_t MAX_IMAGE_SIZE = 4194304;

// Which column of the region and machine tables to use.
enum class Wording { Panel, Log };

struct BiosInfo {
  std::string Build, Region, Machine, Year, Month, Day, Filesize, Integrity;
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
// nothing); `fileSize` gives the Filesize and Integrity texts.
BiosInfo decodeVersionRecord(const uint8_t* buffer, size_t recordOffset, size_t size,
                             uint64_t fileSize, Wording wording);

enum class IdentifyOutcome { Identified, CannotOpen, TooLarge, NotBios };

struct Identification {
  IdentifyOutcome outcome = IdentifyOutcome::CannotOpen;
  BiosInfo info;  // filled only when identified
};

// Loads, searches and decodes the image at `path`.
Identification identifyImage(const std::string& path, Wording wording);
