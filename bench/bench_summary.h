// A benchmark run with a summary after it: the usual console table, and each
// run's seconds per iteration kept by name for the bench's own summary of
// figures, ratios and goals. Used by the main of each bench program, in its
// one thread.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zol::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      // Named without a fixed iteration count: "BM_Pack10PercentMarked/contacts:10000".
      std::string name = r.benchmark_name();
      if (const size_t at = name.find("/iterations:"); at != std::string::npos) name.resize(at);
      seconds_[name] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
  }
  // Seconds per iteration of `name` (e.g. "BM_StartUpOpen/contacts:10000",
  // "BM_Export"), or -1 when it did not run.
  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

// Runs the benchmarks the flags choose, then `summary` over their times.
// Returns the exit code for main.
inline int RunWithSummary(int argc, char** argv, void (*summary)(const SummaryReporter&)) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  summary(rep);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zol::bench
