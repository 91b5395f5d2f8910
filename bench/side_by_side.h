// Runs the registered benchmarks and then prints, for each pair named
// "<Task>/ours" and "<Task>/theirs" (any argument suffix the same), how many
// times faster ours is. PrintPairRatios compares two benchmark families by
// name instead ("Ours/arg" next to "Theirs/arg").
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
      if (run.iterations > 0 && run.run_type == Run::RT_Iteration && !run.error_occurred)
        perItem_[run.benchmark_name()] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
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

  // "ours/arg" next to "theirs/arg" for every argument both ran with: CPU
  // time per iteration of each and ours / theirs (below 1: ours faster).
  void PrintPairRatios(const char* title, const std::string& ours, const std::string& theirs,
                       const char* argName) const {
    std::printf("\n%s\n%-20s %14s %14s %10s\n", title, argName, ours.c_str(), theirs.c_str(), "ratio");
    for (const auto& [name, t] : perItem_) {
      if (name.rfind(ours + "/", 0) != 0 && name != ours) continue;
      const std::string arg = name == ours ? "" : name.substr(ours.size() + 1);
      const auto other = perItem_.find(arg.empty() ? theirs : theirs + "/" + arg);
      if (other == perItem_.end() || other->second <= 0) continue;
      std::printf("%-20s %11.3f us %11.3f us %9.2fx\n", arg.empty() ? "-" : arg.c_str(), t * 1e6,
                  other->second * 1e6, t / other->second);
    }
  }

 private:
  std::map<std::string, double> perItem_;  // seconds of CPU time per iteration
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
