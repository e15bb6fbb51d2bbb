// SPDX-License-Identifier: MIT
// The benchmarks' main. Their rows carry different counters (CPU share,
// percentiles, opens), which the CSV format wants named once in its
// header: with --benchmark_format=csv every row is held until the end and
// written at once, under one header that names every counter (a row
// leaves the others' columns empty). The other formats are the library's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The library marks its CSV writer as deprecated (it stays available in
// the version the build uses); it is the one this format needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class WholeTableCsv : public benchmark::CSVReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    held_.insert(held_.end(), runs.begin(), runs.end());
  }
  void Finalize() override {
    if (!held_.empty()) CSVReporter::ReportRuns(held_);
    CSVReporter::Finalize();
  }

 private:
  std::vector<Run> held_;
};
#pragma GCC diagnostic pop

}  // namespace

int main(int argc, char** argv) {
  bool csv = false;
  for (int i = 1; i < argc; ++i) csv = csv || std::strcmp(argv[i], "--benchmark_format=csv") == 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (csv) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    WholeTableCsv reporter;
#pragma GCC diagnostic pop
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
