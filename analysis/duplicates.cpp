// The duplicate finder. It reports what comparing every ordered pair byte for byte would
// report, but reads each file of a shared size once to fingerprint it, and compares byte for
// byte only files whose fingerprints agree; memory stays at a few read pieces.
#include "analysis/duplicates.h"

#include <map>
#include <memory>

#include "analysis/image.h"
#include "analysis/imageFile.h"
#include "platform/platform.h"
#include "ui/texts.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

constexpr size_t pieceSize = 256 * 1024;
constexpr size_t noClass = SIZE_MAX;

struct Fingerprint {
  uint64_t size = 0;
  XXH128_hash_t hash{};
  bool operator<(const Fingerprint& other) const {
    if (size != other.size) return size < other.size;
    if (hash.high64 != other.hash.high64) return hash.high64 < other.hash.high64;
    return hash.low64 < other.hash.low64;
  }
};

// Size of the file at `path`, or -1 when it cannot be opened or measured.
int64_t sizeOf(const std::string& path) {
  const FileHandle file = openImageFile(path);
  return file ? getFileSize(file.get()) : -1;
}

// Hashes the whole file; false when it cannot be read or has grown past the size limit.
bool fingerprint(const std::string& path, char* piece, Fingerprint& out) {
  const FileHandle file = openImageFile(path);
  if (!file) return false;
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  uint64_t total = 0;
  for (;;) {
    const size_t got = std::fread(piece, 1, pieceSize, file.get());
    XXH3_128bits_update(&state, piece, got);
    total += got;
    if (total > MAX_IMAGE_SIZE) return false;
    if (got < pieceSize) break;
  }
  if (std::ferror(file.get())) return false;
  out.size = total;
  out.hash = XXH3_128bits_digest(&state);
  return true;
}

std::string nameOf(const std::string& path) {
  std::string name = platform::fileNameOf(path);
  if (name.empty()) name = path.substr(path.find_last_of("/\\") + 1);
  return name;
}

}  // namespace

std::vector<DuplicatePair> findDuplicatePairs(const std::vector<std::string>& biosPaths) {
  const size_t n = biosPaths.size();
  // Only a file whose size another listed file shares can have a twin.
  std::vector<int64_t> sizes(n);
  std::map<int64_t, size_t> filesOfSize;
  for (size_t k = 0; k < n; ++k) {
    sizes[k] = sizeOf(biosPaths[k]);
    if (sizes[k] >= 0 && static_cast<uint64_t>(sizes[k]) <= MAX_IMAGE_SIZE) ++filesOfSize[sizes[k]];
  }

  std::map<Fingerprint, std::vector<size_t>> byFingerprint;
  std::unique_ptr<char[]> piece(new char[pieceSize]);
  for (size_t k = 0; k < n; ++k) {
    const auto shared = filesOfSize.find(sizes[k]);
    if (shared == filesOfSize.end() || shared->second < 2) continue;
    Fingerprint print;
    if (fingerprint(biosPaths[k], piece.get(), print)) byFingerprint[print].push_back(k);
  }

  // Within one fingerprint, files join the class of the first earlier file they equal byte for
  // byte, so a hash collision can never make two different files duplicates.
  std::vector<size_t> classOf(n, noClass);
  for (const auto& [print, members] : byFingerprint) {
    if (members.size() < 2) continue;
    std::vector<size_t> firsts;  // the first member of each class
    for (size_t member : members) {
      for (size_t first : firsts)
        if (sameBytes(biosPaths[first], biosPaths[member])) {
          classOf[member] = first;
          break;
        }
      if (classOf[member] == noClass) {
        classOf[member] = member;
        firsts.push_back(member);
      }
    }
  }

  std::vector<DuplicatePair> pairs;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (i != j && classOf[i] != noClass && classOf[i] == classOf[j]) pairs.push_back({i, j});
  return pairs;
}

std::vector<std::string> findDuplicates(const std::vector<std::string>& biosPaths) {
  std::vector<std::string> messages;
  for (const DuplicatePair& pair : findDuplicatePairs(biosPaths))
    messages.push_back(texts::fill(texts::duplicateFirstFormat, nameOf(biosPaths[pair.i])) +
                       texts::fill(texts::duplicateSecondFormat, nameOf(biosPaths[pair.j])));
  return messages;
}
