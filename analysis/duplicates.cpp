// The duplicate finder. It reports what comparing every ordered pair byte for byte would
// report, with far less reading: only files of a shared size are read, each at most once,
// piece by piece, and a file stops being read as soon as no other file has its size and the
// hash of what has been read so far. Files whose whole hashes agree are then compared byte
// for byte. Memory stays at one read piece and a hash state per file.
#include "analysis/duplicates.h"

#include <algorithm>
#include <map>
#include <memory>

#include "analysis/image.h"
#include "analysis/imageFile.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Pieces start small, so that most unique files stop after one, and grow, so that a file read
// to its end costs few rounds.
constexpr size_t firstPiece = 64 * 1024;
constexpr size_t largestPiece = 1024 * 1024;
constexpr size_t noClass = SIZE_MAX;

struct Candidate {
  size_t index = 0;   // into the list
  uint64_t size = 0;  // as measured before reading
  uint64_t done = 0;  // bytes hashed so far
  XXH3_state_t state;
};

// What files must share to be possibly identical: their size and the hash of what was read.
struct Key {
  uint64_t size;
  XXH128_hash_t hash;
  bool operator<(const Key& other) const {
    if (size != other.size) return size < other.size;
    if (hash.high64 != other.hash.high64) return hash.high64 < other.hash.high64;
    return hash.low64 < other.hash.low64;
  }
};

Key keyOf(const Candidate& c) { return {c.size, XXH3_128bits_digest(&c.state)}; }

// Size of the file at `path`, or -1 when it cannot be opened or measured.
int64_t sizeOf(const std::string& path) {
  const FileHandle file = openImageFile(path);
  return file ? getFileSize(file.get()) : -1;
}

// Hashes the next piece of the file; false when it cannot be read as it was measured.
bool hashNextPiece(const std::string& path, Candidate& c, char* piece, size_t pieceSize) {
  const FileHandle file = openImageFile(path);
  if (!file || fseeko(file.get(), static_cast<off_t>(c.done), SEEK_SET) != 0) return false;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(pieceSize, c.size - c.done));
  if (std::fread(piece, 1, wanted, file.get()) != wanted) return false;
  XXH3_128bits_update(&c.state, piece, wanted);
  c.done += wanted;
  return true;
}

}  // namespace

std::vector<std::vector<size_t>> findDuplicateGroups(const std::vector<std::string>& biosPaths) {
  const size_t n = biosPaths.size();
  // Only a file whose size another listed file shares can have a twin.
  std::vector<int64_t> sizes(n);
  std::map<int64_t, size_t> filesOfSize;
  for (size_t k = 0; k < n; ++k) {
    sizes[k] = sizeOf(biosPaths[k]);
    if (sizes[k] >= 0 && static_cast<uint64_t>(sizes[k]) <= MAX_IMAGE_SIZE) ++filesOfSize[sizes[k]];
  }

  std::vector<Candidate> candidates;
  for (size_t k = 0; k < n; ++k) {
    const auto shared = filesOfSize.find(sizes[k]);
    if (shared == filesOfSize.end() || shared->second < 2) continue;
    Candidate& c = candidates.emplace_back();
    c.index = k;
    c.size = static_cast<uint64_t>(sizes[k]);
    XXH3_128bits_reset(&c.state);
  }

  // Rounds: every file that still shares its key with another reads one more piece.
  std::vector<bool> alive(candidates.size(), true);
  std::unique_ptr<char[]> piece(new char[largestPiece]);
  std::map<Key, std::vector<size_t>> groups;
  for (size_t pieceSize = firstPiece, reading = true; reading;
       pieceSize = std::min(largestPiece, pieceSize * 4)) {
    groups.clear();
    for (size_t c = 0; c < candidates.size(); ++c)
      if (alive[c]) groups[keyOf(candidates[c])].push_back(c);
    reading = false;
    for (const auto& [key, members] : groups)
      for (size_t c : members) {
        if (members.size() < 2) {
          alive[c] = false;  // nothing else is like it so far: it has no twin
        } else if (candidates[c].done < candidates[c].size) {
          alive[c] =
              hashNextPiece(biosPaths[candidates[c].index], candidates[c], piece.get(), pieceSize);
          reading = true;
        }
      }
  }

  // Within one group, files join the class of the first earlier file they equal byte for
  // byte, so a hash collision can never make two different files duplicates.
  std::vector<size_t> classOf(n, noClass);
  for (const auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    std::vector<size_t> firsts;  // the first file of each class
    for (size_t c : members) {
      const size_t file = candidates[c].index;
      for (size_t first : firsts)
        if (sameBytes(biosPaths[first], biosPaths[file])) {
          classOf[file] = first;
          break;
        }
      if (classOf[file] == noClass) {
        classOf[file] = file;
        firsts.push_back(file);
      }
    }
  }

  // classOf names each class by its first member, so the classes come out ordered by it.
  std::map<size_t, std::vector<size_t>> classes;
  for (size_t k = 0; k < n; ++k)
    if (classOf[k] != noClass) classes[classOf[k]].push_back(k);
  std::vector<std::vector<size_t>> identical;
  for (auto& [first, members] : classes)
    if (members.size() > 1) identical.push_back(std::move(members));
  return identical;
}

std::vector<DuplicatePair> findDuplicatePairs(const std::vector<std::string>& biosPaths) {
  // Pair (i, j) exists exactly when i and j share a class; a double loop's order is i-major.
  const size_t n = biosPaths.size();
  std::vector<const std::vector<size_t>*> groupOf(n, nullptr);
  const std::vector<std::vector<size_t>> groups = findDuplicateGroups(biosPaths);
  for (const auto& group : groups)
    for (size_t k : group) groupOf[k] = &group;
  std::vector<DuplicatePair> pairs;
  for (size_t i = 0; i < n; ++i)
    if (groupOf[i])
      for (size_t j : *groupOf[i])
        if (j != i) pairs.push_back({i, j});
  return pairs;
}
