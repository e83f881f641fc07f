// Image loading and the version record.
#include "analysis/image.h"

#include <cstring>

#include "analysis/imageFile.h"
#include "platform/platform.h"

namespace {

constexpr size_t recordToMarker = 16;  // the record starts this far before its marker
constexpr size_t markerSize = 8;
constexpr size_t pieceSize = 64 * 1024;

}  // namespace

FileHandle openImageFile(const std::string& path) {
  // Only regular files are images: on POSIX a folder opens like a file and then gives a bogus
  // size, and a named pipe or a device would block the window until someone writes to it.
  return FileHandle(platform::openRegularFile(path));
}

bool sameBytes(const std::string& pathA, const std::string& pathB) {
  const FileHandle a = openImageFile(pathA), b = openImageFile(pathB);
  if (!a || !b) return false;
  const int64_t size = getFileSize(a.get());
  if (size < 0 || size != getFileSize(b.get())) return false;
  std::unique_ptr<char[]> pieceA(new char[pieceSize]), pieceB(new char[pieceSize]);
  for (;;) {
    const size_t gotA = std::fread(pieceA.get(), 1, pieceSize, a.get());
    const size_t gotB = std::fread(pieceB.get(), 1, pieceSize, b.get());
    if (gotA != gotB || std::memcmp(pieceA.get(), pieceB.get(), gotA) != 0) return false;
    if (gotA < pieceSize) return !std::ferror(a.get()) && !std::ferror(b.get());
  }
}

int64_t getFileSize(FILE* stream) {
  if (stream == nullptr || fseeko(stream, 0, SEEK_END) != 0) return -1;
  const int64_t size = ftello(stream);
  if (fseeko(stream, 0, SEEK_SET) != 0) return -1;
  return size;
}

LoadResult loadImage(const std::string& path, std::vector<uint8_t>& image) {
  image.clear();
  const FileHandle file = openImageFile(path);
  if (!file) return LoadResult::CannotOpen;
  const int64_t size = getFileSize(file.get());
  if (size < 0) return LoadResult::CannotOpen;
  if (static_cast<uint64_t>(size) > MAX_IMAGE_SIZE) return LoadResult::TooLarge;
  image.resize(static_cast<size_t>(size));
  if (std::fread(image.data(), 1, image.size(), file.get()) != image.size()) {
    image.clear();
    return LoadResult::CannotOpen;
  }
  return LoadResult::Loaded;
}

std::optional<size_t> findVersionRecord(const uint8_t* buffer, size_t size) {
  if (buffer == nullptr || size < recordToMarker + markerSize) return std::nullopt;
  // A marker nearer the start than the record's length would put the record before the image.
  const uint8_t* at = buffer + recordToMarker;
  const uint8_t* const last = buffer + size - markerSize;
  while (at <= last) {
    at = static_cast<const uint8_t*>(std::memchr(at, 0x62, static_cast<size_t>(last - at) + 1));
    if (at == nullptr) break;
    // Form A: 62 01 04 00 1D 3E 39 38; form B: 62 01 04 00 any 40 39 38.
    if (at[1] == 0x01 && at[2] == 0x04 && at[3] == 0x00 && at[6] == 0x39 && at[7] == 0x38 &&
        (at[5] == 0x40 || (at[4] == 0x1D && at[5] == 0x3E)))
      return static_cast<size_t>(at - buffer) - recordToMarker;
    ++at;
  }
  return std::nullopt;
}

VersionRecord decodeVersionRecord(const uint8_t* buffer, size_t recordOffset, size_t size,
                                  uint64_t fileSize) {
  auto byteAt = [&](size_t k) -> uint8_t {
    return recordOffset + k < size && recordOffset + k >= recordOffset ? buffer[recordOffset + k]
                                                                       : 0;
  };
  // Each record byte becomes one character; a zero byte adds nothing.
  auto text = [&](std::initializer_list<size_t> bytes) {
    std::string out;
    for (size_t k : bytes)
      if (const uint8_t b = byteAt(k)) out += static_cast<char>(b);
    return out;
  };
  VersionRecord record;
  record.buildHigh = text({0, 1});
  record.buildLow = text({2, 3});
  record.region = static_cast<char>(byteAt(4));
  record.machine = static_cast<char>(byteAt(5));
  record.year = text({6, 7, 8, 9});
  record.month = text({10, 11});
  record.day = text({12, 13});
  record.fileSize = fileSize;
  record.integrity = fileSize * 100 / MAX_IMAGE_SIZE;
  return record;
}

Identification identifyImage(const std::string& path) {
  Identification result;
  std::vector<uint8_t> image;
  switch (loadImage(path, image)) {
    case LoadResult::CannotOpen:
      result.outcome = IdentifyOutcome::CannotOpen;
      return result;
    case LoadResult::TooLarge:
      result.outcome = IdentifyOutcome::TooLarge;
      return result;
    case LoadResult::Loaded:
      break;
  }
  const std::optional<size_t> record = findVersionRecord(image.data(), image.size());
  if (!record) {
    result.outcome = IdentifyOutcome::NotBios;
    return result;
  }
  result.outcome = IdentifyOutcome::Identified;
  result.record = decodeVersionRecord(image.data(), *record, image.size(), image.size());
  return result;
}
