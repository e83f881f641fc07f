// Fuzz target: a folder of files made from the input (records of a name and its bytes), each
// recognised and then grouped. Every file is in one set at most, and a set's boot ROM, parts
// and contradictions point at its own files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/dumpSets.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "dumpSets fuzz: %s\n", what);
  std::abort();
}

}  // namespace

// Input: records of [name length][name][content length, 2 bytes little-endian][content].
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<SetInput> files;
  size_t at = 0;
  while (at < size && files.size() < 64) {
    const size_t wanted = data[at++];
    const size_t nameLength = std::min<size_t>(wanted, size - at);
    std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    if (at + 2 > size) break;
    const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    at += 2;
    SetInput input{name, readPart(name, data + at, length), {}};
    if (input.info.kind == PartKind::Rom0 && length) input.models = {name.substr(0, length % 12)};
    files.push_back(input);
    at += length;
  }
  const std::vector<DumpSet> sets = groupDumpSets(files);
  std::vector<int> seen(files.size(), 0);
  for (const DumpSet& set : sets) {
    if (set.parts.empty()) fail("empty set");
    if (!std::is_sorted(set.parts.begin(), set.parts.end())) fail("parts out of order");
    for (size_t part : set.parts) {
      if (part >= files.size()) fail("part out of range");
      if (++seen[part] > 1) fail("file in two sets");
    }
    const auto inSet = [&](size_t index) {
      return std::find(set.parts.begin(), set.parts.end(), index) != set.parts.end();
    };
    if (set.rom0 && (!inSet(*set.rom0) || files[*set.rom0].info.kind != PartKind::Rom0))
      fail("boot ROM");
    if (!set.rom0 && set.missing != std::vector<PartKind>{PartKind::Rom0}) fail("missing");
    for (const SetConflict& conflict : set.conflicts)
      if (!inSet(conflict.part)) fail("conflict outside the set");
    if (set.region == Region::Unknown && set.regionSource != RegionSource::Romver)
      fail("source without region");
  }
  return 0;
}
