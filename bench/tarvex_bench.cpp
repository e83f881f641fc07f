// tarvex extraction against the floor and the tools a user would pick instead, in one run:
// `tarvex x` of a 4 MiB image of 54 files, one `cp` of the same 54 extracted files into an
// empty folder (the floor: target at most 1.05x), and `tar -x` of the same files from an
// archive. Each is a whole process run, writing into an empty folder as a first extraction
// does; every tool's output is checked against the image before timing. Also prints the
// extractor's peak memory for a 4 MiB and a 64 MiB image (it must stay flat).
// TARVEX_BENCH_PROGRAM names another tarvex to measure (an older build, say).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imagegen.h"
#include "ratioReporter.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir;
std::string tarvexProgram = TARVEX_PROGRAM;
std::vector<std::string> extractedNames;  // the 54 files, for cp

imagegen::Image sixtyEntries(uint32_t totalSize) {
  imagegen::Image image;
  image.tableOffset = 0x1000;
  image.entries.push_back({"RESET", 0x1000, 0, {}, 1});
  image.entries.push_back({"ROMDIR", 61 * 16, 0, {}, 2});
  const uint32_t each = (totalSize - 0x2000) / 58;
  for (int k = 0; k < 58; ++k)
    image.entries.push_back({k % 9 == 8 ? "-" : "M" + std::to_string(k),
                             each - 7 * (k % 3),
                             0,
                             {},
                             static_cast<uint32_t>(10 + k)});
  image.imageSize = totalSize;
  return image;
}

// Runs `argv` in `folder` with its output discarded; its exit status.
int runIn(const fs::path& folder, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Peak resident memory in KiB of tarvex extracting `image` in `folder`. A child's peak counts
// the memory it shared with this process before it started the program, so the figure comes
// from GNU time, a small process of its own.
long peakKiB(const fs::path& folder, const fs::path& image) {
  const fs::path report = benchDir / "peak.txt";
  runIn(folder,
        {"/usr/bin/time", "-f", "%M", "-o", report.string(), tarvexProgram, "x", image.string()});
  long kib = 0;
  if (FILE* in = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &kib) != 1) kib = 0;
    std::fclose(in);
  }
  return kib;
}

// An empty output folder for the next iteration, made outside the timing.
fs::path freshFolder(benchmark::State& state) {
  state.PauseTiming();
  const fs::path out = benchDir / "out";
  fs::remove_all(out);
  fs::create_directories(out);
  state.ResumeTiming();
  return out;
}

std::vector<std::string> cpCommand(const fs::path& to) {
  std::vector<std::string> argv = {"cp"};
  for (const std::string& name : extractedNames) argv.push_back((benchDir / "ref" / name).string());
  argv.push_back(to.string());
  return argv;
}

std::vector<std::string> tarvexCommand() {
  return {tarvexProgram, "x", (benchDir / "image.bin").string()};
}

std::vector<std::string> tarCommand() { return {"tar", "-xf", (benchDir / "files.tar").string()}; }

void BM_TarvexExtract(benchmark::State& state) {
  for (auto _ : state)
    if (runIn(freshFolder(state), tarvexCommand()) != 0) state.SkipWithError("tarvex failed");
}

void BM_CpOfTheExtractedFiles(benchmark::State& state) {
  for (auto _ : state) {
    const fs::path out = freshFolder(state);
    if (runIn(out, cpCommand(out)) != 0) state.SkipWithError("cp failed");
  }
}

void BM_TarExtractOfTheSameFiles(benchmark::State& state) {
  for (auto _ : state)
    if (runIn(freshFolder(state), tarCommand()) != 0) state.SkipWithError("tar failed");
}

BENCHMARK(BM_TarvexExtract)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CpOfTheExtractedFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TarExtractOfTheSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Whether `folder` holds exactly the files of `image`, byte for byte.
bool holdsTheImage(const fs::path& folder, const imagegen::Image& image) {
  std::map<std::string, std::vector<uint8_t>> want;
  for (size_t k = 0; k < image.entries.size(); ++k)
    if (image.entries[k].name != "-")
      want[image.entries[k].name] = imagegen::expectedFile(image, k);
  size_t seen = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    FILE* in = std::fopen(e.path().c_str(), "rb");
    std::vector<uint8_t> bytes(fs::file_size(e.path()));
    const bool read = in && std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    if (in) std::fclose(in);
    if (!read || !want.count(name) || want[name] != bytes) return false;
    ++seen;
  }
  return seen == want.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* other = std::getenv("TARVEX_BENCH_PROGRAM")) tarvexProgram = other;
  benchDir = fs::temp_directory_path() / ("tarvex-bench-" + std::to_string(getpid()));
  fs::create_directories(benchDir / "ref");
  const imagegen::Image image = sixtyEntries(4u << 20);
  imagegen::writeFile((benchDir / "image.bin").string(), imagegen::build(image));
  imagegen::writeFile((benchDir / "big.bin").string(), imagegen::build(sixtyEntries(64u << 20)));

  // The reference files, then every tool's output checked against the image.
  runIn(benchDir / "ref", tarvexCommand());
  for (const auto& e : fs::directory_iterator(benchDir / "ref"))
    extractedNames.push_back(e.path().filename().string());
  std::vector<std::string> tarCreate = {"tar", "-cf", (benchDir / "files.tar").string()};
  tarCreate.insert(tarCreate.end(), extractedNames.begin(), extractedNames.end());
  runIn(benchDir / "ref", tarCreate);
  const std::vector<std::pair<const char*, std::vector<std::string>>> tools = {
      {"tarvex", tarvexCommand()}, {"cp", cpCommand(benchDir / "check")}, {"tar -x", tarCommand()}};
  for (const auto& [tool, command] : tools) {
    fs::remove_all(benchDir / "check");
    fs::create_directories(benchDir / "check");
    runIn(benchDir / "check", command);
    if (!holdsTheImage(benchDir / "check", image)) {
      std::fprintf(stderr, "%s did not write the image's %zu files\n", tool, extractedNames.size());
      return 1;
    }
  }
  fs::create_directories(benchDir / "mem");
  const long smallPeak = peakKiB(benchDir / "mem", benchDir / "image.bin");
  const long bigPeak = peakKiB(benchDir / "mem", benchDir / "big.bin");

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double tarvex = reporter.find("BM_TarvexExtract");
  const double cp = reporter.find("BM_CpOfTheExtractedFiles");
  const double tar = reporter.find("BM_TarExtractOfTheSameFiles");
  std::printf("\n%s\n", tarvexProgram.c_str());
  if (tarvex > 0 && cp > 0)
    std::printf(
        "tarvex x, 4 MiB image of %zu files, vs one cp of the same files: %.3fx (target <= "
        "1.05x)\n",
        extractedNames.size(), tarvex / cp);
  if (tarvex > 0 && tar > 0)
    std::printf("tarvex x vs tar -x of the same files: %.3fx\n", tarvex / tar);
  std::printf(
      "peak memory of tarvex x: 4 MiB image %ld KiB, 64 MiB image %ld KiB (ratio %.2f, flat ~1)\n",
      smallPeak, bigPeak, smallPeak ? static_cast<double>(bigPeak) / smallPeak : 0.0);
  fs::remove_all(benchDir);
  return 0;
}
