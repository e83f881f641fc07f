// The known dumps a collection lacks: the rows of the table that no image found is.
#pragma once

#include <vector>

#include "collection/scan.h"

struct MissingDump {
  const KnownDump* dump = nullptr;  // into the table
  // Images that carry its version record but not its bytes, in the walk's order.
  std::vector<const CollectionImage*> alteredCopies;
};

// The PS2 rows of `table` (other systems' files are no part of a PS2 collection) that no image
// is, in the table's order. A row is present when some image holds its bytes as judge() tells
// them: its SHA-1, else its MD5, else CRC-32 and size. The verdict keeps one row per name, so
// presence is told by those values alone, never by the name: what verify calls known is never
// missing.
std::vector<MissingDump> missingDumps(const KnownTable& table,
                                      const std::vector<CollectionImage>& images);
