// Hashing one 4 MiB image: the three hashes while the file is read once (MD5 beside the other
// two, and all three on one thread), and the whole one-pass scan, against reading the file
// once plus the slowest of the three hashes alone (target at most 1.3x), and against the
// Debian tools a user would run instead (sha1sum and md5sum), whose results are checked; the
// CRC-32 fold against the library's, and MD5 of eight streams at once against one by one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/image.h"
#include "analysis/imageScan.h"
#include "analysis/knownDumps.h"
#include "imagegen.h"
#include "platform/digest.h"
#include "platform/hashes.h"
#include "platform/md5x8.h"
#include "ratioReporter.h"

namespace fs = std::filesystem;

namespace {

// Set once in main before the benchmarks run and only read after that, so the eight threads of
// BM_Md5EightStreams can share it without a lock. The file at imagePath is written from these same
// bytes, so hashing from memory and from disk does the same work.
std::vector<uint8_t> image;
std::string imagePath;

// The callback gets a pointer into one buffer that the next read overwrites, so it must use the
// bytes before it returns. The buffer is allocated on each call, which puts its cost inside the
// time measured.
void readOnce(const std::function<void(const uint8_t*, size_t)>& each) {
  FILE* file = std::fopen(imagePath.c_str(), "rb");
  const std::unique_ptr<uint8_t[]> piece(new uint8_t[SCAN_PIECE_SIZE]);
  // The last piece may be shorter than SCAN_PIECE_SIZE, so the callback is given the count really
  // read. A count of 0 ends the loop, at the end of the file and on a read error alike.
  size_t got;
  while ((got = std::fread(piece.get(), 1, SCAN_PIECE_SIZE, file)) > 0) each(piece.get(), got);
  std::fclose(file);
}

void BM_ReadOnce(benchmark::State& state) {
  for (auto _ : state) {
    size_t total = 0;
    readOnce([&](const uint8_t* data, size_t size) {
      benchmark::DoNotOptimize(data);
      total += size;
    });
    benchmark::DoNotOptimize(total);
  }
}

// Argument 0 SHA-1, 1 MD5, 2 CRC-32, 3 the library's CRC-32 (zlib's, what the fold replaces).
void BM_DigestAlone(benchmark::State& state) {
  // Arguments 2 and 3 choose a CRC function and must be handled before the cast below, which is
  // meant only for the digest kinds.
  if (state.range(0) >= 2) {
    const auto crc =
        state.range(0) == 2 ? platform::digest::updateCrc32 : platform::digest::libraryCrc32;
    for (auto _ : state) benchmark::DoNotOptimize(crc(0, image.data(), image.size()));
    return;
  }
  const auto kind = static_cast<platform::digest::Kind>(state.range(0));
  // Sized for SHA-1, the longest result at 20 bytes; MD5 fills 16 of them.
  uint8_t out[20];
  for (auto _ : state) {
    // Opening and closing are inside the loop because a digest is finished once per image, so
    // their cost is part of each figure.
    platform::digest::Digest* digest = platform::digest::openDigest(kind);
    platform::digest::feedDigest(*digest, image.data(), image.size());
    platform::digest::finishDigest(*digest, out);
    platform::digest::closeDigest(digest);
    benchmark::DoNotOptimize(out);
  }
}

// MD5 of eight copies of the image side by side on one thread, in scan pieces: with argument 0
// straight through the lanes, with 1 through a batch fed by eight threads as the scan does
// (what the threads' hand-overs cost).
void BM_Md5EightStreams(benchmark::State& state) {
  using platform::md5x8::lanes;
  if (state.range(0) == 0) {
    for (auto _ : state) {
      // Fresh lanes for each iteration, since the ones before were already finished.
      platform::md5x8::Lane lane[lanes];
      platform::md5x8::Lane* each[lanes];
      const uint8_t* data[lanes];
      size_t size[lanes];
      for (size_t at = 0; at < image.size(); at += SCAN_PIECE_SIZE) {
        for (int k = 0; k < lanes; ++k) {
          each[k] = &lane[k];
          data[k] = image.data() + at;
          // All lanes advance together by the same amount; only the last piece can be shorter,
          // when the image is not a multiple of SCAN_PIECE_SIZE.
          size[k] = std::min(SCAN_PIECE_SIZE, image.size() - at);
        }
        platform::md5x8::feedLanes(each, data, size);
      }
      uint8_t out[16];
      for (platform::md5x8::Lane& l : lane) platform::md5x8::finishLane(l, out);
      benchmark::DoNotOptimize(out);
    }
    return;
  }
  // One batch serves every iteration, while the threads are started and joined anew in each, so
  // the time includes their start as well as the hand-overs.
  const platform::Md5BatchPtr batch = platform::makeMd5Batch();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int k = 0; k < lanes; ++k)
      threads.emplace_back([&] {
        // The batch is chosen before the stream is started and let go only after its result is
        // taken.
        platform::hashMd5In(batch.get());
        const platform::HashStream hashes = platform::startHashes({false, true, false});
        for (size_t at = 0; at < image.size(); at += SCAN_PIECE_SIZE)
          platform::addHashes(*hashes, image.data() + at,
                              std::min(SCAN_PIECE_SIZE, image.size() - at));
        benchmark::DoNotOptimize(platform::finishHashes(*hashes));
        platform::hashMd5In(nullptr);
      });
    // Joined before the vector goes out of scope: destroying a thread that is still joinable ends
    // the program.
    for (std::thread& t : threads) t.join();
  }
}

void BM_HashWhileReading(benchmark::State& state) {
  for (auto _ : state) {
    const platform::HashStream hashes = platform::startHashes(state.range(0) != 0);
    readOnce([&](const uint8_t* data, size_t size) { platform::addHashes(*hashes, data, size); });
    benchmark::DoNotOptimize(platform::finishHashes(*hashes));
  }
}

void BM_ScanImageFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scanImageFile(imagePath, MAX_IMAGE_SIZE, true));
}

// Runs the command through the shell and returns the first word it prints, which for sha1sum and
// md5sum is the digest ahead of the file name. A pipe that cannot be opened or a command that
// prints nothing gives an empty string.
std::string firstWord(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  char text[256] = "";
  if (pipe == nullptr) return "";
  if (std::fscanf(pipe, "%255s", text) != 1) text[0] = 0;
  pclose(pipe);
  return text;
}

// The two tools run one after the other, so the figure is the sum of both, each with its own shell
// and process start.
void BM_Sha1sumAndMd5sum(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(firstWord("sha1sum '" + imagePath + "'"));
    benchmark::DoNotOptimize(firstWord("md5sum '" + imagePath + "'"));
  }
}

BENCHMARK(BM_ReadOnce)->Unit(benchmark::kMillisecond)->MinTime(0.5);
// The digest kinds are passed by their enum values, while main looks the results up as /0 and /1:
// Sha1 must stay 0 and Md5 must stay 1, or the lookups there must change too.
BENCHMARK(BM_DigestAlone)
    ->Arg(static_cast<int>(platform::digest::Kind::Sha1))
    ->Arg(static_cast<int>(platform::digest::Kind::Md5))
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_Md5EightStreams)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_HashWhileReading)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ScanImageFile)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Sha1sumAndMd5sum)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  image =
      imagegen::build(imagegen::realistic("0200EC20040614", {0x30000, 0x8001, 0x100000}, 4u << 20));
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("corvane-hashes-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  imagePath = (folder / "image.bin").string();
  imagegen::writeFile(imagePath, image);

  // The same results as the Debian tools, before anything is timed.
  const ImageScan scan = scanImageFile(imagePath, MAX_IMAGE_SIZE, true);
  // The outcome is tested first, so the hashes are looked at, and the tools started, only after a
  // scan that succeeded.
  const bool same = scan.outcome == ScanOutcome::Scanned &&
                    sha1Hex(scan.facts.hashes) == firstWord("sha1sum '" + imagePath + "'") &&
                    md5Hex(scan.facts.hashes) == firstWord("md5sum '" + imagePath + "'");
  std::printf("hashes agree with sha1sum and md5sum: %s\n", same ? "yes" : "NO");

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double read = reporter.find("BM_ReadOnce");
  const double sha1 = reporter.find("BM_DigestAlone/0"), md5 = reporter.find("BM_DigestAlone/1"),
               crc = reporter.find("BM_DigestAlone/2"),
               libraryCrc = reporter.find("BM_DigestAlone/3");
  const double lanes = reporter.find("BM_Md5EightStreams/0"),
               batched = reporter.find("BM_Md5EightStreams/1");
  const double beside = reporter.find("BM_HashWhileReading/1");
  const double oneThread = reporter.find("BM_HashWhileReading/0");
  const double whole = reporter.find("BM_ScanImageFile");
  const double tools = reporter.find("BM_Sha1sumAndMd5sum");
  // The library's CRC-32 is left out, since the floor is made of the three hashes being compared
  // and that one is only the yardstick for the fold.
  const double slowest = std::max({sha1, md5, crc});
  if (read > 0 && slowest > 0) {
    // With a read of 1 ms and hashes of 8, 6 and 1 ms the floor is 9 ms, so the 1.30 target allows
    // 11.7 ms.
    const double floor = read + slowest;
    std::printf(
        "\nfloor: one read %.2f ms + the slowest hash alone %.2f ms (sha1 %.2f, md5 %.2f, "
        "crc32 %.2f)\n",
        read, slowest, sha1, md5, crc);
    std::printf("three hashes while reading once, MD5 beside: %.2fx the floor (target <= 1.30)\n",
                beside / floor);
    std::printf("three hashes while reading once, one thread: %.2fx the floor\n",
                oneThread / floor);
    std::printf("whole scan (read, table, record, hashes):    %.2fx the floor\n", whole / floor);
    std::printf("crc32 by folding against the library's:      %.2fx faster (%.2f ms)\n",
                libraryCrc / crc, libraryCrc);
    // One iteration of the eight-stream benchmark hashes eight images and one of the single digest
    // hashes one, hence the factor 8: at 6 ms alone and 16 ms for eight lanes, 48 / 16 gives
    // 3.00x.
    std::printf(
        "md5 of 8 streams at once, against 8 one by one: %.2fx faster (%.2fx through a "
        "batch of 8 threads; target >= 1.30)\n",
        8 * md5 / lanes, 8 * md5 / batched);
    std::printf("sha1sum then md5sum of the file:             %.2fx the floor (%.2fx our scan)\n",
                tools / floor, tools / whole);
  }
  fs::remove_all(folder);
  // Only the agreement with the tools decides the exit status; a missed speed target is just
  // printed.
  return same ? 0 : 1;
}
