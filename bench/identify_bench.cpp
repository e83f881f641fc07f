// Identifying one 4 MiB image: the marker search against one memchr pass over the same
// buffer, and the whole identification (open, read, search, decode) against both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/image.h"
#include "imagegen.h"
#include "ratioReporter.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t imageSize = 4u << 20;
constexpr uint8_t absent = 0xFF;  // taken out of the image, so memchr for it reads every byte

std::vector<uint8_t> image;
std::string imagePath;

// Seeded bytes (so the marker's first byte turns up every 256 bytes or so) with the record at
// the very end: the search has to go through the whole image.
std::vector<uint8_t> makeImage() {
  std::vector<uint8_t> bytes = imagegen::seededBytes(5, imageSize);
  for (uint8_t& b : bytes)
    if (b == absent) b = 0xFE;
  imagegen::Image record;
  record.terminator = false;
  record.versions.push_back({imageSize - 24, "0120EC20001213"});
  record.imageSize = imageSize;
  const std::vector<uint8_t> tail = imagegen::build(record);
  std::copy(tail.end() - 24, tail.end(), bytes.end() - 24);
  return bytes;
}

void BM_FindVersionRecord(benchmark::State& state) {
  for (auto _ : state) {
    const std::optional<size_t> at = findVersionRecord(image.data(), image.size());
    if (at != imageSize - 24) state.SkipWithError("record not found");
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{imageSize});
}

void BM_MemchrPass(benchmark::State& state) {
  for (auto _ : state) {
    const void* at = std::memchr(image.data(), absent, image.size());
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{imageSize});
}

void BM_IdentifyImageFile(benchmark::State& state) {
  for (auto _ : state) {
    const Identification found = identifyImage(imagePath);
    if (found.outcome != IdentifyOutcome::Identified) state.SkipWithError("not identified");
    benchmark::DoNotOptimize(found.record.buildHigh.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{imageSize});
}

void BM_LoadImageFile(benchmark::State& state) {
  std::vector<uint8_t> loaded;
  for (auto _ : state) {
    loadImage(imagePath, loaded);
    benchmark::DoNotOptimize(loaded.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{imageSize});
}

BENCHMARK(BM_FindVersionRecord)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_IdentifyImageFile)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoadImageFile)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  image = makeImage();
  const fs::path folder =
      fs::temp_directory_path() / ("corvane-identify-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  imagePath = (folder / "image.bin").string();
  imagegen::writeFile(imagePath, image);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double search = reporter.find("BM_FindVersionRecord");
  const double pass = reporter.find("BM_MemchrPass");
  const double identify = reporter.find("BM_IdentifyImageFile");
  const double load = reporter.find("BM_LoadImageFile");
  if (search > 0 && pass > 0 && identify > 0 && load > 0) {
    std::printf("\nmarker search over 4 MiB (record at the end) vs one memchr pass: %.2fx\n",
                search / pass);
    std::printf(
        "identify one 4 MiB image file (open, read, search, decode) vs one memchr pass: %.2fx, "
        "vs loading the file alone: %.2fx\n",
        identify / pass, identify / load);
  }
  fs::remove_all(folder);
  return 0;
}
