// The console report of Google Benchmark that also keeps each benchmark's time per iteration,
// so that a benchmark program can print ratios between runs of the same process at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the first benchmark whose name starts with `prefix`; 0 when none ran.
  double find(const std::string& prefix) const {
    for (const auto& [name, time] : perIteration)
      if (name.rfind(prefix, 0) == 0) return time;
    return 0;
  }
};
