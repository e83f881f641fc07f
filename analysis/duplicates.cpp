// The duplicate finder. It reports what comparing every ordered pair byte for byte would
// report, reading each byte at most once: only files of a shared size are read, and the files
// of one size are compared with each other while they are read, piece by piece in lockstep,
// each group splitting wherever its members' pieces differ. A small first piece and the last
// piece come before the middle, so that files that differ early or only at their end cost
// almost nothing. Files stay open from piece to piece; a class of one size with more files
// than may be open at once is first narrowed by hashes, one file open at a time.
#include "analysis/duplicates.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "analysis/image.h"
#include "analysis/imageFile.h"
#include "platform/files.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

constexpr size_t headPiece = 4 * 1024;
constexpr size_t tailPiece = 4 * 1024;
// Small enough that the piece compared against stays in the processor's cache.
constexpr size_t middlePiece = 128 * 1024;
// Files of one size compared in lockstep at most; the list holds 50, a console run may hold
// thousands, and every system allows this many open files.
constexpr size_t maxOpenFiles = 64;

struct Range {
  uint64_t offset;
  size_t length;
};

// The pieces a file of `size` is read in: the first piece, the last, then the middle.
std::vector<Range> piecesOf(uint64_t size) {
  std::vector<Range> pieces;
  const uint64_t head = std::min<uint64_t>(size, headPiece);
  if (head > 0) pieces.push_back({0, static_cast<size_t>(head)});
  const uint64_t tailStart = std::max<uint64_t>(head, size > tailPiece ? size - tailPiece : 0);
  if (tailStart < size) pieces.push_back({tailStart, static_cast<size_t>(size - tailStart)});
  for (uint64_t at = head; at < tailStart; at += middlePiece)
    pieces.push_back({at, static_cast<size_t>(std::min<uint64_t>(middlePiece, tailStart - at))});
  return pieces;
}

struct Member {
  size_t index = 0;  // into the list
  FileHandle file;
  uint64_t at = 0;  // the stream's position
};

// Reads `range` of the member's file into `into`; false when it cannot be read as measured.
bool readPiece(Member& m, const Range& range, uint8_t* into) {
  if (m.at != range.offset && fseeko(m.file.get(), static_cast<off_t>(range.offset), SEEK_SET) != 0)
    return false;
  const bool whole = std::fread(into, 1, range.length, m.file.get()) == range.length;
  m.at = whole ? range.offset + range.length : UINT64_MAX;
  return whole;
}

// Opens the file for reading in pieces, which go straight into the caller's buffers with no
// copy through the stream's own.
FileHandle openUnbuffered(const std::string& path) {
  FileHandle file = openImageFile(path);
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

// What cannot be read is told to the caller of the sized search only; the window's finder
// leaves it out silently.
struct Faults {
  std::vector<FileFault> list;
  void add(size_t index) { list.push_back({index, errno != 0 ? errno : EIO}); }
};

// Opens the file again for comparing; null when it cannot be opened (a fault). Whether it still
// has the size measured is not asked here, which would cost two seeks of every file: a file cut
// since reads short, and one grown is caught once its last piece is read (endsWhereMeasured).
FileHandle reopen(const std::string& path, size_t index, Faults& faults) {
  errno = 0;
  FileHandle file = openUnbuffered(path);
  // Not a regular file any more (swapped since it was measured) is no fault of reading. The
  // Windows calls leave errno alone when the name is not there at all.
  if (!file && (errno != 0 || platform::fileNameOf(path).empty())) {
    if (errno == 0) errno = ENOENT;
    faults.add(index);
  }
  return file;
}

// Whether nothing follows the `size` bytes compared: the file has not grown since it was
// measured.
bool endsWhereMeasured(Member& m, uint64_t size) {
  m.at = UINT64_MAX;
  return fseeko(m.file.get(), static_cast<off_t>(size), SEEK_SET) == 0 &&
         std::fgetc(m.file.get()) == EOF && !std::ferror(m.file.get());
}

// Buffers of one piece each; class k of a split keeps its piece in buffer k. Each grows only
// when a longer piece needs it, so that the small first pieces of many files stay small.
struct Buffers {
  std::vector<PageAlignedBytes> pieces;
  std::vector<size_t> lengths;
  uint8_t* get(size_t k, size_t length) {
    if (pieces.size() <= k) pieces.resize(k + 1), lengths.resize(k + 1);
    if (lengths[k] < length) {
      pieces[k] = newPageAligned(length);
      lengths[k] = length;
    }
    return pieces[k].get();
  }
};

using Group = std::vector<Member*>;

// Splits `group` by the bytes of `range`: each member joins the first earlier class whose
// piece equals its own. Members that cannot be read are left out. Classes keep list order.
std::vector<Group> splitByPiece(const Group& group, const Range& range, Buffers& buffers,
                                Faults& faults) {
  std::vector<Group> classes;
  for (Member* m : group) {
    uint8_t* const piece = buffers.get(classes.size(), range.length);
    errno = 0;
    if (!readPiece(*m, range, piece)) {
      if (std::ferror(m->file.get())) faults.add(m->index);  // else it was cut since measured
      continue;
    }
    size_t k = 0;
    while (k < classes.size() && std::memcmp(buffers.pieces[k].get(), piece, range.length) != 0)
      ++k;
    if (k == classes.size()) classes.emplace_back();  // its piece already lies in buffer k
    classes[k].push_back(m);
  }
  return classes;
}

// Compares the files of `group` (all of `size`) in lockstep from piece `next` on and adds
// each class of two or more identical files to `identical`.
void compareInLockstep(Group group, const std::vector<Range>& pieces, size_t next, Buffers& buffers,
                       Faults& faults, std::vector<std::vector<size_t>>& identical) {
  for (; group.size() > 1 && next < pieces.size(); ++next) {
    std::vector<Group> classes = splitByPiece(group, pieces[next], buffers, faults);
    if (classes.size() == 1) {
      group = std::move(classes.front());
      continue;
    }
    for (Group& c : classes)
      if (c.size() > 1)
        compareInLockstep(std::move(c), pieces, next + 1, buffers, faults, identical);
    return;
  }
  if (group.size() < 2) return;
  uint64_t size = 0;
  for (const Range& piece : pieces) size = std::max<uint64_t>(size, piece.offset + piece.length);
  std::erase_if(group, [&](Member* m) { return !endsWhereMeasured(*m, size); });
  if (group.size() < 2) return;
  std::vector<size_t>& found = identical.emplace_back();
  for (const Member* m : group) found.push_back(m->index);
}

// Compares the files at `indexes` (all of `size`, at most maxOpenFiles), using the files
// still open from measuring them and opening the others.
void compareFiles(const std::vector<std::string>& paths, const std::vector<size_t>& indexes,
                  uint64_t size, std::vector<FileHandle>& opened, Buffers& buffers, Faults& faults,
                  std::vector<std::vector<size_t>>& identical) {
  std::vector<Member> members(indexes.size());
  Group group;
  for (size_t k = 0; k < indexes.size(); ++k) {
    members[k].index = indexes[k];
    members[k].file = opened[indexes[k]] ? std::move(opened[indexes[k]])
                                         : reopen(paths[indexes[k]], indexes[k], faults);
    if (members[k].file) group.push_back(&members[k]);
  }
  compareInLockstep(std::move(group), piecesOf(size), 0, buffers, faults, identical);
}

// A hash of the file's bytes in `ranges`, or none when it cannot be read as measured.
bool hashOf(const std::string& path, size_t index, const std::vector<Range>& ranges,
            Buffers& buffers, Faults& faults, XXH128_hash_t& hash) {
  Member m;
  m.index = index;
  m.file = reopen(path, index, faults);
  if (!m.file) return false;
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  for (const Range& range : ranges) {
    uint8_t* const piece = buffers.get(0, range.length);
    errno = 0;
    if (!readPiece(m, range, piece)) {
      if (std::ferror(m.file.get())) faults.add(index);
      return false;
    }
    XXH3_128bits_update(&state, piece, range.length);
  }
  hash = XXH3_128bits_digest(&state);
  return true;
}

void compareFilesOfSize(const std::vector<std::string>& paths, const std::vector<size_t>& indexes,
                        uint64_t size, std::vector<FileHandle>& opened, Buffers& buffers,
                        bool hashedWhole, Faults& faults,
                        std::vector<std::vector<size_t>>& identical) {
  if (indexes.size() <= maxOpenFiles)
    return compareFiles(paths, indexes, size, opened, buffers, faults, identical);
  // Too many to hold open: narrow the class by a hash of the first and last pieces, then by a
  // hash of the whole file, one file open at a time. Hashes only narrow: every class that
  // comes out is still compared byte for byte.
  const std::vector<Range> pieces = piecesOf(size);
  const std::vector<Range> ends(pieces.begin(),
                                pieces.begin() + std::min<size_t>(2, pieces.size()));
  std::map<std::pair<uint64_t, uint64_t>, std::vector<size_t>> byHash;
  for (size_t index : indexes) {
    XXH128_hash_t hash;
    if (hashOf(paths[index], index, hashedWhole ? pieces : ends, buffers, faults, hash))
      byHash[{hash.high64, hash.low64}].push_back(index);
  }
  for (const auto& [hash, alike] : byHash) {
    if (alike.size() < 2) continue;
    if (!hashedWhole || alike.size() <= maxOpenFiles) {
      compareFilesOfSize(paths, alike, size, opened, buffers, true, faults, identical);
      continue;
    }
    // Files whose whole hashes agree: the first file and those equal to it form a class, and
    // the rest are compared again among themselves.
    std::vector<size_t> rest(alike.begin() + 1, alike.end()), others;
    std::vector<size_t> first = {alike.front()};
    for (size_t index : rest)
      (sameBytes(paths[alike.front()], paths[index]) ? first : others).push_back(index);
    if (first.size() > 1) identical.push_back(first);
    if (others.size() > 1)
      compareFilesOfSize(paths, others, size, opened, buffers, true, faults, identical);
  }
}

// The classes among the files of each size in `filesOfSize`; `opened` holds the files still
// open from measuring them (or none).
DuplicateFinding findInSizes(const std::vector<std::string>& paths,
                             const std::map<uint64_t, std::vector<size_t>>& filesOfSize,
                             std::vector<FileHandle>& opened) {
  DuplicateFinding finding;
  Faults faults;
  Buffers buffers;
  for (const auto& [size, indexes] : filesOfSize) {
    if (indexes.size() > 1)
      compareFilesOfSize(paths, indexes, size, opened, buffers, false, faults, finding.groups);
    for (size_t k : indexes) opened[k].reset();
  }
  // Members are in list order already; the classes are ordered by their first member.
  std::sort(finding.groups.begin(), finding.groups.end());
  finding.unreadable = std::move(faults.list);
  return finding;
}

}  // namespace

std::vector<std::vector<size_t>> findDuplicateGroups(const std::vector<std::string>& biosPaths,
                                                     uint64_t maxSize) {
  // Only a file whose size another listed file shares can have a twin. A list short enough
  // keeps its files open from measuring to comparing.
  const size_t n = biosPaths.size();
  std::vector<FileHandle> opened(n);
  std::map<uint64_t, std::vector<size_t>> filesOfSize;
  for (size_t k = 0; k < n; ++k) {
    FileHandle file = openUnbuffered(biosPaths[k]);
    const int64_t size = file ? getFileSize(file.get()) : -1;
    if (size < 0 || static_cast<uint64_t>(size) > maxSize) continue;
    filesOfSize[static_cast<uint64_t>(size)].push_back(k);
    if (n <= maxOpenFiles) opened[k] = std::move(file);
  }
  return findInSizes(biosPaths, filesOfSize, opened).groups;
}

DuplicateFinding findDuplicatesAmong(const std::vector<SizedFile>& files) {
  std::vector<std::string> paths;
  std::map<uint64_t, std::vector<size_t>> filesOfSize;
  for (size_t k = 0; k < files.size(); ++k) {
    paths.push_back(files[k].path);
    filesOfSize[files[k].size].push_back(k);
  }
  std::vector<FileHandle> opened(files.size());
  DuplicateFinding finding = findInSizes(paths, filesOfSize, opened);
  std::sort(finding.unreadable.begin(), finding.unreadable.end(),
            [](const FileFault& a, const FileFault& b) { return a.index < b.index; });
  return finding;
}

std::vector<DuplicatePair> findDuplicatePairs(const std::vector<std::string>& biosPaths,
                                              uint64_t maxSize) {
  // Pair (i, j) exists exactly when i and j share a class; a double loop's order is i-major.
  const size_t n = biosPaths.size();
  std::vector<const std::vector<size_t>*> groupOf(n, nullptr);
  const std::vector<std::vector<size_t>> groups = findDuplicateGroups(biosPaths, maxSize);
  for (const auto& group : groups)
    for (size_t k : group) groupOf[k] = &group;
  std::vector<DuplicatePair> pairs;
  for (size_t i = 0; i < n; ++i)
    if (groupOf[i])
      for (size_t j : *groupOf[i])
        if (j != i) pairs.push_back({i, j});
  return pairs;
}
