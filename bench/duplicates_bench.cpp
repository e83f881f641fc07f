// The duplicate finder on a full list: 50 generated images of 4 MiB, all the same size, with
// three identical pairs. Its time is printed as a ratio to reading each of the 50 files once
// (as an image is loaded) in the same run, target at most 1.5x; the finder's peak memory is
// measured in a fresh process and printed next to a bare run of the same program. The same is
// printed for its worst case: images that differ only in their last bytes, so that every file
// has to be read to its end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/duplicates.h"
#include "analysis/image.h"
#include "imagegen.h"
#include "ratioReporter.h"

namespace fs = std::filesystem;

namespace {

constexpr int imageCount = 50;
constexpr uint32_t imageSize = 4u << 20;
// The later image of each pair is a copy of the earlier one.
constexpr std::pair<int, int> twins[] = {{3, 17}, {8, 41}, {25, 49}};

enum Set { Varied, LateDifference };
std::vector<std::string> sets[2];

std::vector<std::string> listOf(const fs::path& folder) {
  std::vector<std::string> list;
  for (int k = 0; k < imageCount; ++k)
    list.push_back((folder / ("img" + std::to_string(k) + ".bin")).string());
  return list;
}

void writeImages(const fs::path& folder, Set set) {
  fs::create_directories(folder);
  sets[set] = listOf(folder);
  const std::vector<uint8_t> common = imagegen::seededBytes(99, imageSize);
  for (int k = 0; k < imageCount; ++k) {
    int id = k;
    for (const auto& [first, second] : twins)
      if (k == second) id = first;
    std::vector<uint8_t> bytes;
    if (set == Varied) {
      bytes = imagegen::seededBytes(static_cast<uint32_t>(id) + 100, imageSize);
    } else {
      bytes = common;
      bytes.back() = static_cast<uint8_t>(id);
    }
    imagegen::writeFile(sets[set][k], bytes);
  }
}

void BM_ReadEachFileOnce(benchmark::State& state) {
  std::vector<uint8_t> image;
  for (auto _ : state)
    for (const std::string& path : sets[state.range(0)]) {
      if (loadImage(path, image) != LoadResult::Loaded) state.SkipWithError("unreadable image");
      benchmark::DoNotOptimize(image.data());
    }
  state.SetBytesProcessed(state.iterations() * int64_t{imageCount} * imageSize);
}

void BM_FindDuplicates(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<DuplicatePair> pairs = findDuplicatePairs(sets[state.range(0)]);
    if (pairs.size() != 2 * std::size(twins)) state.SkipWithError("wrong pairs");
  }
  state.SetBytesProcessed(state.iterations() * int64_t{imageCount} * imageSize);
}

// Every ordered pair of equal-sized files read whole and compared, as the double loop does:
// the cost the fingerprints avoid.
void BM_EveryPairReadAfresh(benchmark::State& state) {
  std::vector<uint8_t> a, b;
  const std::vector<std::string>& paths = sets[Varied];
  for (auto _ : state) {
    size_t found = 0;
    for (size_t i = 0; i < paths.size(); ++i)
      for (size_t j = 0; j < paths.size(); ++j) {
        if (i == j) continue;
        loadImage(paths[i], a);
        loadImage(paths[j], b);
        if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0) ++found;
      }
    if (found != 2 * std::size(twins)) state.SkipWithError("wrong pairs");
  }
}

// Argument: 0 the varied images, 1 the images that differ only at their end.
BENCHMARK(BM_ReadEachFileOnce)
    ->Arg(Varied)
    ->Arg(LateDifference)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_FindDuplicates)
    ->Arg(Varied)
    ->Arg(LateDifference)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_EveryPairReadAfresh)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peak resident memory of this process, in KiB.
long peakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Runs this program again in `mode`, so that the peak counts that work alone.
long freshProcessPeakKiB(const char* self, const std::string& mode, const fs::path& folder) {
  const std::string command = "'" + std::string(self) + "' " + mode + " '" + folder.string() + "'";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  pclose(child);
  return kib;
}

}  // namespace

int main(int argc, char** argv) {
  // Child modes: print the peak memory of one piece of work and end.
  if (argc == 3 &&
      (std::strcmp(argv[1], "--peak-finder") == 0 || std::strcmp(argv[1], "--peak-bare") == 0 ||
       std::strcmp(argv[1], "--peak-one-image") == 0)) {
    const std::vector<std::string> list = listOf(argv[2]);
    if (std::strcmp(argv[1], "--peak-finder") == 0) {
      benchmark::DoNotOptimize(findDuplicatePairs(list).size());
    } else if (std::strcmp(argv[1], "--peak-one-image") == 0) {
      std::vector<uint8_t> image;
      loadImage(list[0], image);
      benchmark::DoNotOptimize(image.data());
    }
    std::printf("%ld\n", peakKiB());
    return 0;
  }

  const fs::path folder =
      fs::temp_directory_path() / ("corvane-duplicates-bench-" + std::to_string(getpid()));
  writeImages(folder / "varied", Varied);
  writeImages(folder / "late", LateDifference);

  // Every file once before timing, so that all runs read from the page cache alike.
  std::vector<uint8_t> warm;
  for (const auto& set : sets)
    for (const std::string& path : set) loadImage(path, warm);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const char* const setNames[2] = {"varied images", "images differing only in their last byte"};
  std::printf("\n");
  for (int set : {Varied, LateDifference}) {
    const double once = reporter.find("BM_ReadEachFileOnce/" + std::to_string(set) + "/");
    const double finder = reporter.find("BM_FindDuplicates/" + std::to_string(set) + "/");
    if (once > 0 && finder > 0)
      std::printf(
          "duplicate finder, 50 x 4 MiB, 3 identical pairs, %s, vs reading each file once: "
          "%.2fx%s\n",
          setNames[set], finder / once, set == Varied ? " (target <= 1.5x)" : " (its worst case)");
  }
  const double everyPair = reporter.find("BM_EveryPairReadAfresh");
  const double varied = reporter.find("BM_ReadEachFileOnce/0/");
  if (everyPair > 0 && varied > 0)
    std::printf(
        "every ordered pair read afresh (2450 pairs), varied images, vs reading each file once: "
        "%.1fx\n",
        everyPair / varied);
  for (int set : {Varied, LateDifference}) {
    const fs::path images = folder / (set == Varied ? "varied" : "late");
    const long bare = freshProcessPeakKiB(argv[0], "--peak-bare", images);
    const long oneImage = freshProcessPeakKiB(argv[0], "--peak-one-image", images);
    const long finderPeak = freshProcessPeakKiB(argv[0], "--peak-finder", images);
    std::printf(
        "max RSS, %s: finder %ld KiB; a bare run %ld KiB; loading one image %ld KiB "
        "(the finder adds %ld KiB; one image is %u KiB)\n",
        setNames[set], finderPeak, bare, oneImage, finderPeak - bare, imageSize / 1024);
  }
  fs::remove_all(folder);
  return 0;
}
