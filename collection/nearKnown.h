// The collection's near-known files: after the scan, each image judged altered (it carries a
// known dump's version record, its bytes are not that dump's) is looked at again for the dump
// inside it or for the dump it is the start of. Known and unknown images cost nothing more; an
// altered one costs a read of its table and of each range checked. A file cut short can only
// be checked against a whole copy of the dump in the same collection: without one it stays
// altered.
#pragma once

#include <unordered_map>

#include "analysis/nearKnown.h"
#include "collection/scan.h"

struct NearFinds {
  std::unordered_map<const CollectionImage*, NearKnown> byImage;  // into the scan looked at
};

NearFinds findNearKnown(const CollectionScan& scan);

// What the image holds, or none.
const NearKnown* nearOf(const NearFinds& finds, const CollectionImage& image);
