#include "collection/nearKnown.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "romfs/romfs.h"

namespace {

struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

bool seekTo(std::FILE* file, uint64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// The hashes of bytes [start, start + size) of `path`; none when they cannot all be read.
std::optional<platform::ImageHashes> hashRange(const std::string& path, uint64_t start,
                                               uint64_t size, platform::HashSet which) {
  const File file(platform::openRegularFile(path));
  if (!file || !seekTo(file.get(), start)) return std::nullopt;
  platform::HashStream hashes = platform::startHashes(which);
  if (!hashes) return std::nullopt;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(size, SCAN_PIECE_SIZE)));
  for (uint64_t left = size; left > 0;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
    if (std::fread(piece.data(), 1, want, file.get()) != want) return std::nullopt;
    platform::addHashes(*hashes, piece.data(), want);
    left -= want;
  }
  return platform::finishHashes(*hashes);
}

std::vector<uint64_t> startsOf(const CollectionImage& image) {
  const StructureCheck& s = image.facts.structure;
  if (!s.tableFound) return {0};
  uint8_t table[ROMFAT_TABLE_BYTES];
  size_t available = 0;
  const File file(platform::openRegularFile(image.file->path));
  if (file && seekTo(file.get(), s.tableOffset))
    available = std::fread(table, 1, sizeof table, file.get());
  if (available == 0) return {0};
  return dumpStarts(table, available, s.tableOffset);
}

std::optional<NearKnown> dumpInside(const CollectionImage& image) {
  const std::vector<KnownDump>& rows = image.verdict.matches;
  std::vector<DumpRange> ranges;
  for (const KnownDump& row : rows)
    if (row.size && *row.size < image.facts.size) {
      ranges = rangesToCheck(image.facts.size, startsOf(image), rows);
      break;
    }
  for (const DumpRange& range : ranges) {
    const KnownDump& row = rows[range.row];
    const auto hashes = hashRange(image.file->path, range.start, range.size, rangeHashes(row));
    if (hashes && rangeIsDump(*hashes, row))
      return NearKnown{NearKind::AtOffset, range.start, image.facts.size - range.size, 0, row};
  }
  return std::nullopt;
}

bool sameRow(const KnownDump& a, const KnownDump& b) {
  return a.name == b.name && a.sha1 == b.sha1 && a.md5 == b.md5 && a.crc32 == b.crc32;
}

std::optional<NearKnown> cutOfWhole(const CollectionImage& image, const CollectionScan& scan) {
  for (const KnownDump& row : image.verdict.matches) {
    if (!mayBeCutOf(image.facts, row)) continue;
    for (const CollectionImage& whole : scan.images) {
      if (whole.verdict.status != KnownStatus::Known || whole.facts.size != *row.size) continue;
      bool same = false;
      for (const KnownDump& match : whole.verdict.matches) same = same || sameRow(match, row);
      if (!same) continue;
      const auto prefix =
          hashRange(whole.file->path, 0, image.facts.size, platform::HashSet{true, false, false});
      if (prefix && prefixIsFile(*prefix, image.facts))
        return NearKnown{NearKind::CutOf, 0, 0, image.facts.size, row};
    }
  }
  return std::nullopt;
}

}  // namespace

NearFinds findNearKnown(const CollectionScan& scan) {
  NearFinds finds;
  for (const CollectionImage& image : scan.images) {
    if (image.verdict.status != KnownStatus::Altered) continue;
    std::optional<NearKnown> found = dumpInside(image);
    if (!found) found = cutOfWhole(image, scan);
    if (found) finds.byImage.emplace(&image, std::move(*found));
  }
  return finds;
}

const NearKnown* nearOf(const NearFinds& finds, const CollectionImage& image) {
  const auto at = finds.byImage.find(&image);
  return at == finds.byImage.end() ? nullptr : &at->second;
}
