// The table is the first 16-byte record named "RESET" at a multiple of 16; its records run to the
// first empty name or MAX_TABLE_ENTRIES. The version record is the 14 bytes 16 before the first
// marker (either form) that lies at least 16 bytes into the file. Both are looked for across
// piece boundaries by keeping the few bytes that a match could straddle.
//
// Hashing costs far more than looking, so it starts only once the file is known to be an image:
// when that shows in the first piece (where real images keep their table) nothing is read twice;
// a file whose table or record lies later is read a second time for its hashes. Files that are not
// images, most of a large collection, are only looked at.
#include "tool/imageScan.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr size_t recordSize = 16;
constexpr size_t recordToMarker = 16;
constexpr size_t markerSize = 8;
constexpr size_t markerCarry = recordToMarker + markerSize - 1;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

bool isMarker(const uint8_t* at) {
  // Form A: 62 01 04 00 1D 3E 39 38; form B: 62 01 04 00 any 40 39 38.
  return at[1] == 0x01 && at[2] == 0x04 && at[3] == 0x00 && at[6] == 0x39 && at[7] == 0x38 &&
         (at[5] == 0x40 || (at[4] == 0x1D && at[5] == 0x3E));
}

struct Looker {
  FileScan& scan;
  uint8_t carry[markerCarry] = {};  // the last bytes before the current piece
  size_t carried = 0;
  uint8_t window[markerCarry + markerSize] = {};
  bool tableDone = false;
  uint8_t record[recordSize] = {};  // a table record being filled across pieces
  size_t recordFill = 0;
  uint32_t runningOffset = 0;

  void addRecord(const uint8_t* bytes) {
    if (bytes[0] == 0 || scan.entries.size() >= MAX_TABLE_ENTRIES) {
      tableDone = true;
      return;
    }
    TableEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(bytes),
                      strnlen(reinterpret_cast<const char*>(bytes), 10));
    entry.extInfoSize = static_cast<uint16_t>(bytes[10] | bytes[11] << 8);
    entry.fileSize = static_cast<uint32_t>(bytes[12]) | static_cast<uint32_t>(bytes[13]) << 8 |
                     static_cast<uint32_t>(bytes[14]) << 16 |
                     static_cast<uint32_t>(bytes[15]) << 24;
    entry.fileOffset = runningOffset;
    runningOffset = (entry.fileSize & 15) == 0 ? runningOffset + entry.fileSize
                                               : (runningOffset + entry.fileSize + 16) & ~15u;
    scan.entries.push_back(std::move(entry));
    if (scan.entries.size() >= MAX_TABLE_ENTRIES) tableDone = true;
  }

  // Table records in `data`, which starts at `start` (a multiple of 16).
  void lookForTable(const uint8_t* data, size_t size, uint64_t start) {
    size_t at = 0;
    if (!scan.tableOffset) {
      for (; at + recordSize <= size; at += recordSize)
        if (std::memcmp(data + at, "RESET", 6) == 0) break;
      if (at + recordSize > size) return;
      scan.tableOffset = static_cast<uint32_t>(start + at);
    }
    while (!tableDone && at < size) {
      const size_t take = std::min(recordSize - recordFill, size - at);
      std::memcpy(record + recordFill, data + at, take);
      recordFill += take;
      at += take;
      if (recordFill == recordSize) {
        addRecord(record);
        recordFill = 0;
      }
    }
  }

  void lookForRecord(const uint8_t* data, size_t size, uint64_t start) {
    // Markers that straddle the previous piece and this one, with their records.
    if (carried > 0) {
      const size_t head = std::min(size, markerSize - 1);
      std::memcpy(window, carry, carried);
      std::memcpy(window + carried, data, head);
      const size_t windowSize = carried + head;
      const uint64_t windowStart = start - carried;
      for (size_t m = 0; m + markerSize <= windowSize; ++m) {
        if (windowStart + m < recordToMarker || m < recordToMarker) continue;
        if (window[m] == 0x62 && isMarker(window + m)) {
          scan.romver.emplace(reinterpret_cast<const char*>(window + m - recordToMarker), 14);
          return;
        }
      }
    }
    const uint8_t* at = data;
    const uint8_t* const last = data + size - std::min(size, markerSize);
    if (size >= markerSize) {
      while (at <= last) {
        at = static_cast<const uint8_t*>(std::memchr(at, 0x62, static_cast<size_t>(last - at) + 1));
        if (at == nullptr) break;
        const size_t m = static_cast<size_t>(at - data);
        if (isMarker(at) && start + m >= recordToMarker) {
          if (m >= recordToMarker) {
            scan.romver.emplace(reinterpret_cast<const char*>(at - recordToMarker), 14);
          } else {  // the record begins in the carried bytes
            uint8_t bytes[14];
            for (size_t k = 0; k < 14; ++k) {
              const size_t from = m + k;  // counted from `recordToMarker` bytes before `data`
              bytes[k] = from < recordToMarker ? carry[carried - (recordToMarker - from)]
                                               : data[from - recordToMarker];
            }
            scan.romver.emplace(reinterpret_cast<const char*>(bytes), 14);
          }
          return;
        }
        ++at;
      }
    }
  }

  void keepTail(const uint8_t* data, size_t size) {
    if (size >= markerCarry) {
      std::memcpy(carry, data + size - markerCarry, markerCarry);
      carried = markerCarry;
    } else {
      const size_t keep = std::min(markerCarry - size, carried);
      std::memmove(carry, carry + carried - keep, keep);
      std::memcpy(carry + keep, data, size);
      carried = keep + size;
    }
  }

  void look(const uint8_t* data, size_t size, uint64_t start) {
    if (!tableDone) lookForTable(data, size, start);
    if (!scan.romver) {
      lookForRecord(data, size, start);
      keepTail(data, size);
    }
  }

  // A record that the end of the file cuts short is held with zero bytes past the end.
  void finish() {
    if (!tableDone && recordFill > 0) {
      std::memset(record + recordFill, 0, recordSize - recordFill);
      addRecord(record);
    }
    tableDone = true;
  }

  bool done() const { return tableDone && scan.romver.has_value(); }
};

std::string errorText(int error) { return std::strerror(error != 0 ? error : EIO); }

// Reads the file again from its start for the hashes alone.
bool hashAgain(std::FILE* file, FileScan& scan, std::vector<uint8_t>& piece) {
  platform::HashStream hashes = platform::startHashes();
  if (!hashes || std::fseek(file, 0, SEEK_SET) != 0) return false;
  size_t got;
  while ((got = std::fread(piece.data(), 1, piece.size(), file)) > 0)
    platform::addHashes(*hashes, piece.data(), got);
  if (std::ferror(file)) return false;
  scan.hashes = platform::finishHashes(*hashes);
  return true;
}

}  // namespace

FileScan scanFile(const std::string& path, std::vector<uint8_t>& piece) {
  FileScan scan;
  errno = 0;
  const FileHandle file(platform::openRegularFile(path));
  if (!file) {
    scan.error = errorText(errno);
    return scan;
  }
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  Looker looker{scan};
  platform::HashStream hashes;
  bool hashedFromStart = false;
  uint64_t offset = 0;
  for (;;) {
    const size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
    if (got == 0) break;
    if (!looker.done()) looker.look(piece.data(), got, offset);
    const bool image = scan.tableOffset.has_value() || scan.romver.has_value();
    if (image && offset == 0) {
      hashes = platform::startHashes();
      hashedFromStart = hashes != nullptr;
    }
    if (hashedFromStart) platform::addHashes(*hashes, piece.data(), got);
    offset += got;
  }
  if (std::ferror(file.get())) {
    scan.error = errorText(errno);
    return scan;
  }
  scan.size = offset;
  looker.finish();
  scan.image = scan.tableOffset.has_value() || scan.romver.has_value();
  if (scan.image) {
    if (hashedFromStart) {
      scan.hashes = platform::finishHashes(*hashes);
    } else if (!hashAgain(file.get(), scan, piece)) {
      scan.error = errorText(errno);
      return scan;
    }
  }
  scan.read = true;
  return scan;
}
