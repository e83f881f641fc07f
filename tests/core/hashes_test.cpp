// The three hashes of the platform layer against published test values, in one piece and in
// many, with MD5 on the caller's thread and beside it; the CRC-32 and the batched MD5 against
// zlib and the platform's own MD5 on every length round their block sizes.
#include "platform/hashes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <thread>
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

std::vector<uint8_t> randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

uint32_t zlibCrc(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
}

// Every length across the fold's steps (16 and 64 bytes) and its threshold, at every alignment
// within 16 bytes, whole and carried on from a first part; then a large buffer in odd parts.
TEST(Hashes, Crc32IsZlibsAtEveryLengthAndAlignment) {
  const std::vector<uint8_t> bytes = randomBytes(1 << 20, 7);
  for (size_t size = 0; size <= 300; ++size)
    for (size_t align = 0; align < 16; ++align) {
      const uint8_t* data = bytes.data() + align;
      const uint32_t expected = zlibCrc(data, size);
      ASSERT_EQ(platform::updateCrc32(0, data, size), expected)
          << size << " bytes at offset " << align;
      const size_t first = size / 3;
      ASSERT_EQ(
          platform::updateCrc32(platform::updateCrc32(0, data, first), data + first, size - first),
          expected)
          << size << " bytes at offset " << align << " in two parts";
    }
  uint32_t crc = 0;
  for (size_t at = 0, part = 1; at < bytes.size(); at += part, part = part * 3 + 1)
    crc = platform::updateCrc32(crc, bytes.data() + at, std::min(part, bytes.size() - at));
  EXPECT_EQ(crc, zlibCrc(bytes.data(), bytes.size()));
  EXPECT_EQ(platform::updateCrc32(0, bytes.data(), bytes.size()),
            zlibCrc(bytes.data(), bytes.size()));
}

// One stream's MD5 by the platform's digest alone.
std::array<uint8_t, 16> platformMd5(const std::vector<uint8_t>& bytes) {
  const platform::HashStream state = platform::startHashes({false, true, false});
  platform::addHashes(*state, bytes.data(), bytes.size());
  return platform::finishHashes(*state).md5;
}

// Streams of a batch, each on its own thread, as a scan feeds them: different lengths, so that
// the lanes finish at different times and the others go on; pieces of odd sizes, so that
// blocks straddle them; and more streams than lanes, so that a thread finding every lane taken
// hashes on its own and a lane freed is taken again by the next stream.
TEST(Hashes, BatchedMd5IsThePlatformsForLanesOfEveryLength) {
  struct Stream {
    size_t size, piece;
  };
  const std::vector<Stream> streams = {
      {0, 64},           {1, 64},          {55, 7},        {56, 64},         {63, 64},
      {64, 64},          {65, 13},         {119, 64},      {120, 1},         {4096, 4096},
      {5000, 333},       {65536, 65536},   {100000, 4093}, {262144, 262144}, {262145, 65536},
      {1 << 20, 262144}, {777777, 100000}, {3, 1},         {128, 128},       {300000, 299999},
  };
  const platform::Md5BatchPtr batch = platform::makeMd5Batch();
  std::vector<std::array<uint8_t, 16>> got(streams.size()), expected(streams.size());
  std::vector<std::vector<uint8_t>> bytes;
  for (size_t k = 0; k < streams.size(); ++k) {
    bytes.push_back(randomBytes(streams[k].size, static_cast<unsigned>(k)));
    expected[k] = platformMd5(bytes[k]);
  }
  // Threads one more than the lanes, each taking the next stream as it finishes one.
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t <= platform::MD5_BATCH_LANES; ++t)
    threads.emplace_back([&] {
      platform::hashMd5In(batch.get());
      for (size_t k; (k = next.fetch_add(1)) < streams.size();) {
        const platform::HashStream state = platform::startHashes({false, true, false});
        for (size_t at = 0; at < bytes[k].size(); at += streams[k].piece)
          platform::addHashes(*state, bytes[k].data() + at,
                              std::min(streams[k].piece, bytes[k].size() - at));
        got[k] = platform::finishHashes(*state).md5;
      }
      platform::hashMd5In(nullptr);
    });
  for (std::thread& t : threads) t.join();
  for (size_t k = 0; k < streams.size(); ++k)
    EXPECT_EQ(got[k], expected[k]) << streams[k].size << " bytes in pieces of " << streams[k].piece;
}

// A stream given up before its end (a file that could not be read through) frees its lane:
// the other streams of the batch go on to their right digests.
TEST(Hashes, AStreamGivenUpLeavesTheBatchToTheOthers) {
  const platform::Md5BatchPtr batch = platform::makeMd5Batch();
  const std::vector<uint8_t> bytes = randomBytes(1 << 20, 99);
  const std::array<uint8_t, 16> expected = platformMd5(bytes);
  std::vector<std::array<uint8_t, 16>> got(3);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      platform::hashMd5In(batch.get());
      platform::HashStream state = platform::startHashes({true, true, true});
      const size_t stop = t == 0 ? 3 * 65536 : bytes.size();
      for (size_t at = 0; at < stop; at += 65536) platform::addHashes(*state, &bytes[at], 65536);
      if (t != 0) got[t] = platform::finishHashes(*state).md5;
      state.reset();
      platform::hashMd5In(nullptr);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(got[1], expected);
  EXPECT_EQ(got[2], expected);
}

}  // namespace
