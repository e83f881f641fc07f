// tarvex extraction against a plain copy of the same bytes, in the same run: extracting a
// 4 MiB image of 60 entries should take at most twice as long as copying it as one file the
// same way (stdio, 16 KiB chunks). The ratio to the kernel's own file copy is printed too.
// Every run writes into an empty folder, as a first extraction does. Also prints the
// extractor's peak memory for a 4 MiB and a 64 MiB image (it must not grow).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "imagegen.h"
#include "ratioReporter.h"
#include "romfs.h"
#include "tarvex.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir;

imagegen::Image sixtyEntries(uint32_t totalSize) {
  imagegen::Image image;
  image.tableOffset = 0x1000;
  image.entries.push_back({"RESET", 0x1000, 0, {}, 1});
  image.entries.push_back({"ROMDIR", 61 * 16, 0, {}, 2});
  const uint32_t each = (totalSize - 0x2000) / 58;
  for (int k = 0; k < 58; ++k)
    image.entries.push_back({k % 9 == 8 ? "-" : "M" + std::to_string(k), each - 7 * (k % 3), 0, {},
                             static_cast<uint32_t>(10 + k)});
  image.imageSize = totalSize;
  return image;
}

int runTarvex(const char* command, const fs::path& image) {
  FILE* sink = std::fopen("/dev/null", "w");
  conOut = sink;
  std::string imageArg = image.string();
  char arg0[] = "tarvex";
  char* argv[] = {arg0, const_cast<char*>(command), imageArg.data(), nullptr};
  const int status = tarvexMain(3, argv);
  conOut = stdout;
  std::fclose(sink);
  return status;
}

// An empty output folder for the next iteration, made outside the timing.
fs::path freshFolder(benchmark::State& state) {
  state.PauseTiming();
  const fs::path out = benchDir / "out";
  fs::current_path(benchDir);
  fs::remove_all(out);
  fs::create_directories(out);
  fs::current_path(out);
  state.ResumeTiming();
  return out;
}

void copyWithStdio(const fs::path& from, const fs::path& to) {
  static unsigned char buffer[16384];
  FILE* in = std::fopen(from.string().c_str(), "rb");
  FILE* out = std::fopen(to.string().c_str(), "wb");
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, got, out);
  std::fclose(out);
  std::fclose(in);
}

void BM_ExtractImage(benchmark::State& state) {
  for (auto _ : state) {
    freshFolder(state);
    if (runTarvex("x", benchDir / "image.bin") != 0) state.SkipWithError("extract failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(benchDir / "image.bin")));
}

void BM_CopyAsOneFileStdio(benchmark::State& state) {
  for (auto _ : state) copyWithStdio(benchDir / "image.bin", freshFolder(state) / "copy.bin");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(benchDir / "image.bin")));
}

void BM_CopyAsOneFileKernel(benchmark::State& state) {
  for (auto _ : state) fs::copy_file(benchDir / "image.bin", freshFolder(state) / "copy.bin");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(benchDir / "image.bin")));
}

BENCHMARK(BM_ExtractImage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CopyAsOneFileStdio)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CopyAsOneFileKernel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time per iteration for the ratio printed at the end.
// Peak resident memory in KiB of a child that extracts `image`.
long childPeakKiB(const fs::path& image) {
  const pid_t pid = fork();
  if (pid == 0) {
    fs::create_directories(benchDir / "mem");
    fs::current_path(benchDir / "mem");
    _exit(runTarvex("x", image));
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  benchDir = fs::temp_directory_path() / ("tarvex-bench-" + std::to_string(getpid()));
  fs::create_directories(benchDir);
  imagegen::writeFile((benchDir / "image.bin").string(), imagegen::build(sixtyEntries(4u << 20)));
  imagegen::writeFile((benchDir / "big.bin").string(), imagegen::build(sixtyEntries(64u << 20)));

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double extract = reporter.find("BM_ExtractImage");
  const double stdioCopy = reporter.find("BM_CopyAsOneFileStdio");
  const double kernelCopy = reporter.find("BM_CopyAsOneFileKernel");
  if (extract > 0 && stdioCopy > 0 && kernelCopy > 0) {
    std::printf("\nextract 4 MiB / 60 entries vs copy of 4 MiB as one file (stdio, 16 KiB): %.2fx (target <= 2x)\n",
                extract / stdioCopy);
    std::printf("extract 4 MiB / 60 entries vs the kernel's file copy: %.2fx\n", extract / kernelCopy);
  }
  const long small = childPeakKiB(benchDir / "image.bin");
  const long big = childPeakKiB(benchDir / "big.bin");
  std::printf("peak memory extracting 4 MiB: %ld KiB, 64 MiB: %ld KiB (ratio %.2f, target ~1)\n", small,
              big, small ? static_cast<double>(big) / small : 0.0);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(benchDir);
  return 0;
}
