// The known dumps a collection lacks: the rows of the table that no image found is.
#pragma once

#include <vector>

#include "collection/scan.h"

// Rows of `table` in its order; a row is present when some image's verdict names its bytes
// (the verdict's rows are copies, told apart by their hashes and name).
std::vector<const KnownDump*> missingDumps(const KnownTable& table,
                                           const std::vector<CollectionImage>& images);
