// One read of an image for a window that shows both what the image is and the known-dump facts
// about it: the identification and the one-pass scan's facts come from the same bytes, read
// once, so they cannot disagree about a file that changes between two reads.
#pragma once

#include <optional>
#include <string>

#include "analysis/image.h"
#include "analysis/imageScan.h"

struct ImageLook {
  Identification identification;    // with the outcomes identifyImage gives
  std::optional<ImageFacts> facts;  // when the file is an image: a table or a marker was found
};

// Scans the file at `path` once, hashes included, and identifies it from the record found.
ImageLook lookAtImage(const std::string& path);
