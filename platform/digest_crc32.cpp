// CRC-32 (zlib's: reflected polynomial 0xEDB88320, inverted before and after) by carry-less
// multiplication where the processor has it: four 128-bit lanes of the message are folded
// forward 64 bytes at a time, then into one, then reduced to 32 bits (Barrett). Each fold
// multiplies by x^n mod P for its distance n, so the constants below are those powers, bit
// reflected. Short buffers and the last bytes go to the library's CRC, which is also the whole
// answer on a processor without PCLMULQDQ.
#include "platform/digest.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CORVANE_CRC_FOLD 1
#endif

namespace platform::digest {

#if CORVANE_CRC_FOLD
namespace {

// x^(512+32) and x^(512-32) mod P (folding by 64 bytes), x^(128+32) and x^(128-32) mod P (by
// 16 bytes), x^64 mod P (128 to 64 bits), then P and floor(x^64 / P) for the reduction.
constexpr uint64_t by64Low = 0x154442bd4, by64High = 0x1c6e41596;
constexpr uint64_t by16Low = 0x1751997d0, by16High = 0x0ccaa009e;
constexpr uint64_t to64 = 0x163cd6124;
constexpr uint64_t polynomial = 0x1db710641, quotient = 0x1f7011641;

// Bytes below which the fold does not pay for its set-up.
constexpr size_t foldFrom = 64;

__attribute__((target("pclmul,sse4.1"))) inline __m128i constants(uint64_t low, uint64_t high) {
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// `lane` moved forward by the distance `k` stands for, added to `next`.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i lane, __m128i k,
                                                             __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The inverted CRC carried over the first `size` bytes (at least 64, a multiple of 16).
__attribute__((target("pclmul,sse4.1"))) uint32_t foldCrc(uint32_t inverted, const uint8_t* data,
                                                          size_t size) {
  __m128i lane[4];
  for (int k = 0; k < 4; ++k) lane[k] = load(data + 16 * k);
  lane[0] = _mm_xor_si128(lane[0], _mm_cvtsi32_si128(static_cast<int>(inverted)));
  const uint8_t* at = data + 64;
  const uint8_t* const end = data + size;
  const __m128i k64 = constants(by64Low, by64High);
  for (; end - at >= 64; at += 64)
    for (int k = 0; k < 4; ++k) lane[k] = fold(lane[k], k64, load(at + 16 * k));

  const __m128i k16 = constants(by16Low, by16High);
  __m128i x = fold(lane[0], k16, lane[1]);
  x = fold(x, k16, lane[2]);
  x = fold(x, k16, lane[3]);
  for (; at < end; at += 16) x = fold(x, k16, load(at));

  // 128 bits to 64: the low half moved up by 64 bits onto the high half, then the low 32 bits
  // of that moved by 32 onto the rest.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k16, 0x10));
  x = _mm_xor_si128(_mm_srli_si128(x, 4),
                    _mm_clmulepi64_si128(_mm_and_si128(x, low32), constants(to64, 0), 0x00));
  // Barrett: the quotient's estimate times P, taken away, leaves the remainder in bits 32-63.
  const __m128i pu = constants(polynomial, quotient);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), pu, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), pu, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool canFold() {
  static const bool can = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return can;
}

}  // namespace
#endif

uint32_t updateCrc32(uint32_t crc, const uint8_t* data, size_t size) {
#if CORVANE_CRC_FOLD
  if (size >= foldFrom && canFold()) {
    const size_t folded = size & ~size_t{15};
    crc = ~foldCrc(~crc, data, folded);
    data += folded;
    size -= folded;
  }
#endif
  return libraryCrc32(crc, data, size);
}

}  // namespace platform::digest
