// The version marker search: a vector filter for candidates, then the full test of each.
#include "analysis/markerSearch.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr size_t recordToMarker = 16;  // the record starts this far before its marker
constexpr size_t markerSize = 8;
static_assert(MarkerSearch::carry == recordToMarker + markerSize - 1);

}  // namespace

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

bool feedMarkerSearch(MarkerSearch& search, const uint8_t* piece, size_t size) {
  const uint64_t start = search.consumed;
  search.consumed += size;
  if (search.record) return true;
  auto take = [&](const uint8_t* buffer, size_t at, uint64_t offset) {
    std::array<uint8_t, VERSION_RECORD_SIZE> record;
    std::memcpy(record.data(), buffer + at, record.size());
    search.record = record;
    search.recordOffset = offset;
    return true;
  };
  // A marker that ends in this piece but whose record or first bytes came before it lies in
  // the carried tail and this piece's first `carry` bytes; those lying wholly in the piece come
  // later in the stream than any of these.
  uint8_t join[2 * MarkerSearch::carry];
  const size_t head = std::min(size, MarkerSearch::carry);
  std::memcpy(join, search.tail, search.tailLength);
  std::memcpy(join + search.tailLength, piece, head);
  if (const std::optional<size_t> at = findVersionRecord(join, search.tailLength + head))
    return take(join, *at, start - search.tailLength + *at);
  if (const std::optional<size_t> at = findVersionRecord(piece, size))
    return take(piece, *at, start + *at);
  // Carry the last bytes of the tail and the piece together.
  if (size >= MarkerSearch::carry) {
    std::memcpy(search.tail, piece + size - MarkerSearch::carry, MarkerSearch::carry);
    search.tailLength = MarkerSearch::carry;
  } else {
    const size_t keep = std::min(search.tailLength, MarkerSearch::carry - size);
    std::memmove(search.tail, search.tail + search.tailLength - keep, keep);
    std::memcpy(search.tail + keep, piece, size);
    search.tailLength = keep + size;
  }
  return false;
}
