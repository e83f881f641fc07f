// Helpers of the core's tests: generated images, and the shared fixtures (the extractor built
// with the tests, the current folder kept for the length of a case).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coreFixtures.h"
#include "imagegen.h"

namespace coretest {

// An image of `size` bytes, zero but for the given version records.
inline std::vector<uint8_t> imageWith(std::vector<imagegen::VersionRecord> versions,
                                      uint32_t size) {
  imagegen::Image image;
  image.terminator = false;
  image.versions = std::move(versions);
  image.imageSize = size;
  return imagegen::build(image);
}

using fixtures::builtExtractor;
using fixtures::builtProgram;
using fixtures::extractable;
using fixtures::InFolder;
using fixtures::join;
using fixtures::onWindows;

}  // namespace coretest
