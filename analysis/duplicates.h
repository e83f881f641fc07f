// The duplicate finder: every ordered pair of byte-identical listed images, in the order of a
// double loop over the list, found by comparing the files of each size in lockstep.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct DuplicatePair {
  size_t i, j;  // indexes into the paths given; i != j
};

// Classes of byte-identical files among `paths`, each of at least two members: indexes into
// `paths` in increasing order, classes ordered by their first member. Files over
// MAX_IMAGE_SIZE or that cannot be opened are left out silently.
std::vector<std::vector<size_t>> findDuplicateGroups(const std::vector<std::string>& paths);

// Pairs (i, j) in the order i = 0..n-1, j = 0..n-1 of the files that are identical byte for
// byte. Files over MAX_IMAGE_SIZE or that cannot be opened are left out silently.
std::vector<DuplicatePair> findDuplicatePairs(const std::vector<std::string>& biosPaths);
