#include "collection/missing.h"

#include <set>
#include <string>
#include <tuple>

std::vector<const KnownDump*> missingDumps(const KnownTable& table,
                                           const std::vector<CollectionImage>& images) {
  using Key = std::tuple<std::string, std::string, std::string, std::string>;
  auto keyOf = [](const KnownDump& d) { return Key(d.sha1, d.md5, d.crc32, d.name); };
  std::set<Key> present;
  for (const CollectionImage& image : images)
    if (image.verdict.status == KnownStatus::Known)
      for (const KnownDump& d : image.verdict.matches) present.insert(keyOf(d));
  std::vector<const KnownDump*> missing;
  for (const KnownDump& d : table.dumps)
    if (!present.count(keyOf(d))) missing.push_back(&d);
  return missing;
}
