// Fuzz target: the version-marker search and the decoding of the record, over any bytes.
// Both are checked against a plain model: the first marker of either form at least 16 bytes
// from the start, and each text built from the record bytes by the tables of the panel and
// the log, bytes past the end of the buffer reading as zero.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "analysis/image.h"
#include "ui/biosInfo.h"

namespace {

[[noreturn]] void fail(const char* what, size_t at) {
  std::fprintf(stderr, "version fuzz: %s (offset %zu)\n", what, at);
  std::abort();
}

bool markerAt(const uint8_t* p) {
  if (p[0] != 0x62 || p[1] != 0x01 || p[2] != 0x04 || p[3] != 0x00 || p[6] != 0x39 || p[7] != 0x38)
    return false;
  return (p[4] == 0x1D && p[5] == 0x3E) || p[5] == 0x40;
}

std::optional<size_t> modelSearch(const uint8_t* data, size_t size) {
  for (size_t p = 16; p + 8 <= size; ++p)
    if (markerAt(data + p)) return p - 16;
  return std::nullopt;
}

BiosInfo modelDecode(const uint8_t* data, size_t offset, size_t size, uint64_t fileSize,
                     Wording wording) {
  auto byte = [&](size_t k) -> uint8_t {
    return offset <= size && k < size - offset ? data[offset + k] : 0;
  };
  auto text = [&](size_t from, size_t count) {
    std::string s;
    for (size_t k = from; k < from + count; ++k)
      if (byte(k) != 0) s += static_cast<char>(byte(k));
    return s;
  };
  const bool panel = wording == Wording::Panel;
  BiosInfo info;
  info.Build = text(0, 2) + "." + text(2, 2);
  switch (byte(4)) {
    case 'A':
      info.Region = "USA    ";
      break;
    case 'E':
      info.Region = panel ? "EUROPE " : "Europe ";
      break;
    case 'J':
      info.Region = panel ? "JAPAN  " : "Japan  ";
      break;
    case 'T':
      info.Region = panel ? "T10K   " : "T10k   ";
      break;
    default:
      info.Region = panel ? "UNKNOWN" : "Unknown";
  }
  switch (byte(5)) {
    case 'C':
      info.Machine = panel ? "CONSOLE" : "Console";
      break;
    case 'D':
      info.Machine = panel ? "DEVELOPMENT" : "Development";
      break;
    default:
      info.Machine = "";
  }
  info.Year = text(6, 4);
  info.Month = text(10, 2);
  info.Day = text(12, 2);
  info.Filesize = std::to_string(fileSize);
  info.Integrity = std::to_string(fileSize * 100 / 4194304) + "%";
  return info;
}

bool same(const BiosInfo& a, const BiosInfo& b) {
  return a.Build == b.Build && a.Region == b.Region && a.Machine == b.Machine && a.Year == b.Year &&
         a.Month == b.Month && a.Day == b.Day && a.Filesize == b.Filesize &&
         a.Integrity == b.Integrity;
}

void checkDecode(const uint8_t* data, size_t offset, size_t size, uint64_t fileSize) {
  for (Wording w : {Wording::Panel, Wording::Log})
    if (!same(biosInfoOf(decodeVersionRecord(data, offset, size, fileSize), w),
              modelDecode(data, offset, size, fileSize, w)))
      fail("decoded texts differ from the model", offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that ASan sees any read past the end of the buffer.
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(buffer, data, size);
  const std::optional<size_t> found = findVersionRecord(buffer, size);
  const std::optional<size_t> model = modelSearch(buffer, size);
  if (found != model) fail("search differs from the model", found ? *found : SIZE_MAX);
  // The file size of an accepted image, 0 to MAX_IMAGE_SIZE, taken from the input.
  const uint64_t fileSize =
      size >= 3 ? (buffer[0] | buffer[1] << 8 | buffer[2] << 16) % (MAX_IMAGE_SIZE + 1) : size;
  if (found) checkDecode(buffer, *found, size, size);
  // Records that run past the end, start past it, or lie where the offset would wrap.
  for (size_t offset :
       {size >= 14 ? size - 14 : 0, size >= 5 ? size - 5 : 0, size, size + 3, SIZE_MAX - 6})
    checkDecode(buffer, offset, size, fileSize);
  std::free(buffer);
  return 0;
}
