// Identifying one 4 MiB image file (open, measure, read, search, decode) against the floors of
// the same work: for a record in the first 64 KiB, a plain read of the file's first 64 KiB;
// for a record at the very end or none, one read of the whole file plus one memchr pass over
// it. The marker search alone is also set against a memchr pass over the same buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "analysis/image.h"
#include "imagegen.h"
#include "ratioReporter.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t imageSize = 4u << 20;
constexpr size_t firstPiece = 64 * 1024;
constexpr uint8_t absent = 0xFF;  // taken out of the images, so memchr for it reads every byte

enum Placement { Early, AtTheEnd, None };
const char* const placementNames[] = {"record in the first 64 KiB", "record at the very end",
                                      "no record"};
std::vector<uint8_t> images[3];
std::string paths[3];

// Seeded bytes (so the marker's first byte turns up every 256 bytes or so) with the record
// where asked.
std::vector<uint8_t> makeImage(Placement placement) {
  std::vector<uint8_t> bytes = imagegen::seededBytes(5, imageSize);
  for (uint8_t& b : bytes)
    if (b == absent) b = 0xFE;
  if (placement == None) return bytes;
  const uint32_t at = placement == Early ? 40000 : imageSize - 24;
  imagegen::Image record;
  record.terminator = false;
  record.versions.push_back({at, "0120EC20001213"});
  record.imageSize = at + 24;
  const std::vector<uint8_t> withRecord = imagegen::build(record);
  std::copy(withRecord.end() - 24, withRecord.end(), bytes.begin() + at);
  return bytes;
}

// A buffer for the floors' reads, page-aligned as the finder's own.
struct Aligned {
  void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{4096}); }
};
std::unique_ptr<uint8_t[], Aligned> readBuffer(
    static_cast<uint8_t*>(::operator new[](imageSize, std::align_val_t{4096})));

// Opens the file and reads its first `count` bytes in one read, as a program would.
size_t plainRead(const std::string& path, size_t count) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::setvbuf(file, nullptr, _IONBF, 0);
  const size_t got = std::fread(readBuffer.get(), 1, count, file);
  std::fclose(file);
  return got;
}

void BM_Identify(benchmark::State& state) {
  const auto placement = static_cast<Placement>(state.range(0));
  const IdentifyOutcome expected =
      placement == None ? IdentifyOutcome::NotBios : IdentifyOutcome::Identified;
  for (auto _ : state) {
    const Identification found = identifyImage(paths[placement]);
    if (found.outcome != expected ||
        (expected == IdentifyOutcome::Identified && found.record.buildLow != "20"))
      state.SkipWithError("wrong identification");
    benchmark::DoNotOptimize(found.record.buildHigh.data());
  }
}

void BM_ReadFirst64KiB(benchmark::State& state) {
  for (auto _ : state)
    if (plainRead(paths[Early], firstPiece) != firstPiece) state.SkipWithError("short read");
}

void BM_ReadWholeAndMemchr(benchmark::State& state) {
  for (auto _ : state) {
    if (plainRead(paths[None], imageSize) != imageSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(std::memchr(readBuffer.get(), absent, imageSize));
  }
}

void BM_FindVersionRecord(benchmark::State& state) {
  const std::vector<uint8_t>& image = images[AtTheEnd];
  for (auto _ : state) {
    const std::optional<size_t> at = findVersionRecord(image.data(), image.size());
    if (at != imageSize - 24) state.SkipWithError("record not found");
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{imageSize});
}

void BM_MemchrPass(benchmark::State& state) {
  const std::vector<uint8_t>& image = images[AtTheEnd];
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(image.data(), absent, image.size()));
  state.SetBytesProcessed(state.iterations() * int64_t{imageSize});
}

BENCHMARK(BM_Identify)
    ->Arg(Early)
    ->Arg(AtTheEnd)
    ->Arg(None)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);
BENCHMARK(BM_ReadFirst64KiB)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ReadWholeAndMemchr)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FindVersionRecord)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder =
      fs::temp_directory_path() / ("corvane-identify-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (Placement p : {Early, AtTheEnd, None}) {
    images[p] = makeImage(p);
    paths[p] = (folder / ("image" + std::to_string(p) + ".bin")).string();
    imagegen::writeFile(paths[p], images[p]);
  }

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double first64 = reporter.find("BM_ReadFirst64KiB");
  const double wholeAndMemchr = reporter.find("BM_ReadWholeAndMemchr");
  std::printf("\nidentify one 4 MiB image file (open, measure, read, search, decode):\n");
  for (Placement p : {Early, AtTheEnd, None}) {
    const double identify = reporter.find("BM_Identify/" + std::to_string(p) + "/");
    if (identify <= 0) continue;
    if (p == Early)
      std::printf("  %-28s %.2fx a plain read of its first 64 KiB (target <= 3x)\n",
                  placementNames[p], first64 > 0 ? identify / first64 : 0.0);
    else
      std::printf("  %-28s %.2fx one read of the file plus one memchr pass (target <= 1.5x)\n",
                  placementNames[p], wholeAndMemchr > 0 ? identify / wholeAndMemchr : 0.0);
  }
  const double search = reporter.find("BM_FindVersionRecord");
  const double pass = reporter.find("BM_MemchrPass");
  if (search > 0 && pass > 0)
    std::printf(
        "marker search over 4 MiB in memory (record at the end) vs one memchr pass: %.2fx\n",
        search / pass);
  fs::remove_all(folder);
  return 0;
}
