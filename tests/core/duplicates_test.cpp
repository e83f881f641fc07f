// The duplicate finder: exactly the ordered pairs, and their order, that comparing every pair
// of the list byte for byte reports, and the texts shown for them.
#include "analysis/duplicates.h"

#include <gtest/gtest.h>

#include "coreTest.h"
#include "testFiles.h"
#include "ui/commands.h"

namespace {

using testfiles::TempDir;

std::vector<std::pair<size_t, size_t>> asPairs(const std::vector<DuplicatePair>& pairs) {
  std::vector<std::pair<size_t, size_t>> out;
  for (const DuplicatePair& p : pairs) out.push_back({p.i, p.j});
  return out;
}

TEST(Duplicates, PairsInTheOrderOfTheDoubleLoop) {
  const std::vector<uint8_t> a = imagegen::seededBytes(1, 3000);
  std::vector<uint8_t> aLastByte = a;
  aLastByte.back() ^= 1;
  const std::vector<uint8_t> b = imagegen::seededBytes(2, 3000);
  const std::vector<uint8_t> big = imagegen::seededBytes(3, 4194305);
  const std::vector<uint8_t> full = imagegen::seededBytes(4, 4194304);
  std::vector<uint8_t> fullLastByte = full, fullMiddle = full;
  fullLastByte.back() ^= 0x80;
  fullMiddle[300000] ^= 1;  // past the first pieces read
  struct Case {
    const char* why;
    std::vector<const std::vector<uint8_t>*> files;  // null: listed but missing
    std::vector<std::pair<size_t, size_t>> pairs;
  };
  const std::vector<uint8_t> empty;
  const std::vector<uint8_t> shorter(a.begin(), a.end() - 1);
  const std::vector<Case> cases = {
      {"two identical: each order once", {&a, &a}, {{0, 1}, {1, 0}}},
      {"three identical give six", {&a, &a, &a}, {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}},
      {"differing only in the last byte", {&a, &aLastByte}, {}},
      {"a prefix of another file", {&a, &shorter}, {}},
      {"two pairs interleaved", {&a, &b, &a, &b}, {{0, 2}, {1, 3}, {2, 0}, {3, 1}}},
      {"a twin among others", {&b, &a, &aLastByte, &a}, {{1, 3}, {3, 1}}},
      {"two empty files are identical", {&empty, &a, &empty}, {{0, 2}, {2, 0}}},
      {"identical files over the size limit are never compared", {&big, &big}, {}},
      {"identical files of exactly the limit", {&full, &full}, {{0, 1}, {1, 0}}},
      {"4 MiB alike up to the last byte", {&full, &fullLastByte}, {}},
      {"twins among files that part late",
       {&fullMiddle, &full, &fullLastByte, &full},
       {{1, 3}, {3, 1}}},
      {"a listed file that is gone is left out", {&a, nullptr, &a, nullptr}, {{0, 2}, {2, 0}}},
      {"one file is never its own duplicate", {&a}, {}},
      {"an empty list", {}, {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::string> paths;
    for (size_t k = 0; k < c.files.size(); ++k) {
      paths.push_back((dir / ("f" + std::to_string(k) + ".bin")).string());
      if (c.files[k]) testfiles::writeBytes(paths.back(), *c.files[k]);
    }
    EXPECT_EQ(asPairs(findDuplicatePairs(paths)), c.pairs) << c.why;
  }
}

TEST(Duplicates, TextsNameFileIFirstThenFileJ) {
  TempDir dir;
  const std::vector<uint8_t> image = coretest::imageWith({{100, "0120EC20001213"}}, 8192);
  for (const char* name : {"SCPH-B.bin", "other.bin", "SCPH-A.bin"})
    testfiles::writeBytes(dir / name, name[0] == 'S' ? image : imagegen::seededBytes(9, 8192));
  // Discovery order, not sorted order: B was found before A.
  const std::vector<std::string> paths = {
      (dir / "SCPH-B.bin").string(), (dir / "other.bin").string(), (dir / "SCPH-A.bin").string()};
  const std::vector<std::string> expected = {"(SCPH-B.bin) is identical to (SCPH-A.bin)",
                                             "(SCPH-A.bin) is identical to (SCPH-B.bin)"};
  EXPECT_EQ(findDuplicates(paths), expected);
}

}  // namespace
