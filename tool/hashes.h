// The three hashes of an image, fed piece by piece. Stands in for the platform layer's hash
// stream until that is merged; the declarations are the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

struct ImageHashes {
  std::array<uint8_t, 20> sha1{};
  std::array<uint8_t, 16> md5{};
  uint32_t crc32 = 0;
  bool operator==(const ImageHashes&) const = default;
};

struct HashState;
struct HashStateDeleter {
  void operator()(HashState* state) const;
};
using HashStream = std::unique_ptr<HashState, HashStateDeleter>;

HashStream startHashes();
void addHashes(HashState& state, const uint8_t* data, size_t size);
ImageHashes finishHashes(HashState& state);

}  // namespace platform
