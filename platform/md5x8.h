// MD5 of up to 8 streams at once on one core: each stream a lane of 32-bit words in AVX2
// registers. One stream's MD5 is a chain of dependent steps that leaves most of a core idle;
// eight independent chains fill it. Private to platform/: hashes.cpp feeds it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::md5x8 {

constexpr int lanes = 8;

// One stream's running MD5: its chaining words, the bytes of a block not yet whole, and the
// length so far.
struct Lane {
  uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint8_t pending[64] = {};
  size_t pendingSize = 0;
  uint64_t length = 0;
};

// Whether this processor runs the eight lanes at once (AVX2); without it feedLanes still gives
// the right digests, one stream after another.
bool lanesAtOnce();

// Feeds `size[k]` bytes at `data[k]` to `lane[k]` for each k with a lane (null for none), the
// streams' whole blocks hashed side by side.
void feedLanes(Lane* const lane[lanes], const uint8_t* const data[lanes], const size_t size[lanes]);
// The digest of everything fed to `lane` (16 bytes); the lane is then spent.
void finishLane(Lane& lane, uint8_t* out);

}  // namespace platform::md5x8
