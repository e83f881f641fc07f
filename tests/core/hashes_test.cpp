// The three hashes of the platform layer against published test values, in one piece and in
// many, with MD5 on the caller's thread and beside it.
#include "platform/hashes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/knownDumps.h"

namespace {

platform::ImageHashes hashed(const std::string& text, size_t piece, bool besideMd5) {
  const platform::HashStream state = platform::startHashes(besideMd5);
  EXPECT_TRUE(state);
  if (!state) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size(); at += piece)
    platform::addHashes(*state, bytes + at, std::min(piece, text.size() - at));
  return platform::finishHashes(*state);
}

TEST(Hashes, MatchPublishedValuesHoweverFed) {
  struct Case {
    std::string text;
    const char *sha1, *md5, *crc32;
  };
  const std::vector<Case> cases = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e",
       "00000000"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72",
       "352441c2"},
      {"123456789", "f7c3bc1d808e04732adf679965ccc34ca7ae3441", "25f9e794323b453885f5181f1b624d0b",
       "cbf43926"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "7707d6ae4e027c70eea2a935c2296f21", "dc25bfbc"},
  };
  for (const Case& c : cases)
    for (size_t piece :
         {c.text.size() < 100 ? size_t{1} : size_t{4093}, size_t{65536}, c.text.size() + 1})
      for (bool beside : {false, true}) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " bytes in pieces of " +
                     std::to_string(piece) + (beside ? ", MD5 beside" : ""));
        const platform::ImageHashes h = hashed(c.text, piece, beside);
        EXPECT_EQ(sha1Hex(h), c.sha1);
        EXPECT_EQ(md5Hex(h), c.md5);
        EXPECT_EQ(crc32Hex(h), c.crc32);
      }
  const auto* abc = reinterpret_cast<const uint8_t*>("abc");
  EXPECT_EQ(platform::hashBytes(abc, 3), hashed("abc", 3, false));
}

}  // namespace
