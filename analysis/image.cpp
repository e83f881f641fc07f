// Image loading and the version record.
#include "analysis/image.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "analysis/imageFile.h"
#include "platform/files.h"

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
  const PageAlignedBytes pieceA = newPageAligned(pieceSize), pieceB = newPageAligned(pieceSize);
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

namespace {

// Form A: 62 01 04 00 1D 3E 39 38; form B: 62 01 04 00 any 40 39 38.
bool isMarker(const uint8_t* at) {
  return at[0] == 0x62 && at[1] == 0x01 && at[2] == 0x04 && at[3] == 0x00 && at[6] == 0x39 &&
         at[7] == 0x38 && (at[5] == 0x40 || (at[4] == 0x1D && at[5] == 0x3E));
}

// A fast first filter: the bits of the positions among the 64 from `at` whose first and last
// bytes are those of a marker. In other bytes that is one position in 65536, against one in
// 256 for the first byte alone, so candidates are few and the scan rarely stops.
#if defined(__x86_64__) && defined(__GNUC__)
#define CORVANE_AVX2 1
__attribute__((target("avx2"))) uint32_t candidates32Avx2(const uint8_t* at) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 7));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
      _mm256_cmpeq_epi8(a, _mm256_set1_epi8(0x62)), _mm256_cmpeq_epi8(b, _mm256_set1_epi8(0x38)))));
}

// Scans whole blocks of 64 positions from `p` up to `last`: the first marker's position, or
// none with `p` at the first position left unscanned.
__attribute__((target("avx2"))) std::optional<size_t> scanAvx2(const uint8_t* buffer, size_t& p,
                                                               size_t last) {
  for (; p + 64 <= last + 1; p += 64)
    for (uint64_t bits = candidates32Avx2(buffer + p) | uint64_t{candidates32Avx2(buffer + p + 32)}
                                                            << 32;
         bits != 0; bits &= bits - 1) {
      const size_t at = p + static_cast<size_t>(__builtin_ctzll(bits));
      if (isMarker(buffer + at)) return at;
    }
  return std::nullopt;
}
#endif

#if defined(__SSE2__)
uint64_t candidates64Sse2(const uint8_t* at) {
  const __m128i first = _mm_set1_epi8(0x62), last = _mm_set1_epi8(0x38);
  uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k + 7));
    bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))))}
            << (16 * k);
  }
  return bits;
}

std::optional<size_t> scanSse2(const uint8_t* buffer, size_t& p, size_t last) {
  for (; p + 64 <= last + 1; p += 64)
    for (uint64_t bits = candidates64Sse2(buffer + p); bits != 0; bits &= bits - 1) {
      const size_t at = p + static_cast<size_t>(__builtin_ctzll(bits));
      if (isMarker(buffer + at)) return at;
    }
  return std::nullopt;
}
#endif

}  // namespace

std::optional<size_t> findVersionRecord(const uint8_t* buffer, size_t size) {
  if (buffer == nullptr || size < recordToMarker + markerSize) return std::nullopt;
  // A marker nearer the start than the record's length would put the record before the image.
  size_t p = recordToMarker;
  const size_t last = size - markerSize;  // the last position a marker fits at
#if defined(CORVANE_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (const std::optional<size_t> at = avx2 ? scanAvx2(buffer, p, last) : scanSse2(buffer, p, last))
    return *at - recordToMarker;
#elif defined(__SSE2__)
  if (const std::optional<size_t> at = scanSse2(buffer, p, last)) return *at - recordToMarker;
#endif
  // The positions left, or all of them where the processor offers no vectors: memchr finds
  // each candidate first byte.
  for (const uint8_t* at = buffer + p; at <= buffer + last; ++at) {
    at = static_cast<const uint8_t*>(
        std::memchr(at, 0x62, static_cast<size_t>(buffer + last - at) + 1));
    if (at == nullptr) break;
    if (isMarker(at)) return static_cast<size_t>(at - buffer) - recordToMarker;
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
  const FileHandle file = openImageFile(path);
  if (!file) return result;  // CannotOpen
  // Pieces go straight into the buffer below, not through the stream's own.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  const int64_t size = getFileSize(file.get());
  if (size < 0) return result;
  if (static_cast<uint64_t>(size) > MAX_IMAGE_SIZE) {
    result.outcome = IdentifyOutcome::TooLarge;
    return result;
  }
  // Read in pieces and searched as it arrives, so that a record near the start costs one
  // piece. The last `kept` bytes of each window stay in front of the next piece: the 7 of a
  // marker that may run across the boundary and the 16 of the record before it, so the window
  // search skips what the previous one has examined. The piece itself starts on a page
  // boundary, where the kernel copies fastest, and is never filled before it is read into.
  constexpr size_t kept = recordToMarker + markerSize - 1;
  constexpr size_t front = 4096;
  const PageAlignedBytes block = newPageAligned(front + pieceSize);
  uint8_t* const piece = block.get() + front;
  size_t carried = 0;
  for (uint64_t done = 0; done < static_cast<uint64_t>(size);) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(pieceSize, size - done));
    if (std::fread(piece, 1, wanted, file.get()) != wanted) return result;  // CannotOpen
    done += wanted;
    const uint8_t* const window = piece - carried;
    const size_t windowSize = carried + wanted;
    if (const std::optional<size_t> record = findVersionRecord(window, windowSize)) {
      result.outcome = IdentifyOutcome::Identified;
      result.record = decodeVersionRecord(window, *record, windowSize, static_cast<uint64_t>(size));
      return result;
    }
    carried = std::min(windowSize, kept);
    std::memmove(piece - carried, window + windowSize - carried, carried);
  }
  result.outcome = IdentifyOutcome::NotBios;
  return result;
}
