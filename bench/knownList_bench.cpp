// Loading a big list of known dumps: rows that all share one version record, with names of
// their own and with one name for all (the worst case for keeping names unique), 40,000 and
// 400,000 of them; and judging an altered image, whose record every row carries, against the
// big table. Linear growth shows as a ratio near 10 between the two sizes.
//   knownList_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/knownDumps.h"
#include "imagegen.h"

namespace {

std::string listOf(size_t rows, bool oneName) {
  std::string text = "sha1,md5,crc32,size,name,romver,models,kind\n";
  char sha1[41];
  for (size_t k = 0; k < rows; ++k) {
    std::snprintf(sha1, sizeof sha1, "%040zx", k + 1);
    const std::string name = oneName ? "" : "-" + std::to_string(k);
    text += std::string(sha1) + ",,,4194304,ps2-0120e-20001213" + name +
            ".bin,0120EC20001213,SCPH-1,console\n";
  }
  return text;
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The median of `runs` timings of `job`, which returns the seconds it took.
template <typename Job>
double median(int runs, Job job) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) times.push_back(job());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <typename Work>
double timed(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<uint8_t> image =
      imagegen::build(imagegen::realistic("0120EC20001213", {0x3200}, 0x10000));
  const ImageFacts facts = scanImageBytes(image.data(), image.size());
  for (const bool oneName : {false, true}) {
    double load[2] = {}, judged[2] = {};
    const size_t sizes[2] = {40000, 400000};
    for (int s = 0; s < 2; ++s) {
      const std::string text = listOf(sizes[s], oneName);
      KnownTable table;
      load[s] = median(runs, [&] {
        KnownTable fresh;
        const double took = timed([&] {
          if (!addKnownCsv(fresh, text, "big.csv").empty()) std::abort();
        });
        std::swap(table, fresh);
        return took;
      });
      if (table.dumps.size() != sizes[s]) std::abort();
      judged[s] = median(runs, [&] {
        Verdict verdict;
        const double took = timed([&] { verdict = judge(facts, table); });
        if (verdict.matches.size() != sizes[s]) std::abort();
        return took;
      });
      std::printf("%7zu rows, %s: load %.3f s, judge an altered image %.3f s\n", sizes[s],
                  oneName ? "one name" : "own names", load[s], judged[s]);
    }
    std::printf("400,000 against 40,000 rows: load x%.1f, judge x%.1f (10 is linear)\n",
                load[1] / load[0], judged[1] / judged[0]);
  }
  return 0;
}
