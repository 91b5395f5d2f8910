// Runs the registered benchmarks and then prints, for each pair named
// "<Task>/ours" and "<Task>/theirs" (any argument suffix the same), how many
// times faster ours is.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchSupport {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
        perItem_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nSide by side (CPU time of theirs / CPU time of ours; above 1 means ours is faster):\n");
    for (const auto& [name, ours] : perItem_) {
      std::size_t at = name.find("/ours");
      if (at == std::string::npos) continue;
      std::string other = name.substr(0, at) + "/theirs" + name.substr(at + 5);
      auto it = perItem_.find(other);
      if (it == perItem_.end() || ours <= 0) continue;
      std::printf("  %-48s %6.2fx\n", (name.substr(0, at) + name.substr(at + 5)).c_str(), it->second / ours);
    }
  }

 private:
  std::map<std::string, double> perItem_;
};

inline int RunSideBySide(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

}  // namespace BenchSupport
