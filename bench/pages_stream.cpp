// The stream control section's status report: reading a 40-line report as the 0.5 s refresh does
// (the report view's parse into its parts), and the allocations of a refresh once the report's
// storage has grown to the report's shape (expected: none).
#include <benchmark/benchmark.h>

#include <string>

#include "app/ui/pages/StreamStatusReport.h"
#include "tests/support/AllocationCounter.h"

namespace {

std::string FortyLineReport() {
  std::string text = "STREAM: Live | port 14043 | extra\r\nSending: 60 fps\r\n";
  text += "Target: 127.0.0.1:14043 | second port off\r\nRate: 59.8 Hz | 0 dropped\r\nFormat: format 1\r\n";
  text += "Devices: gloveL left01234 | gloveR right5678 | tracker t0000\r\n";
  for (int i = 0; i < 34; ++i) text += "Channel " + std::to_string(i) + ": 55 bones, 60 fps, 0 dropped\r\n";
  return text;
}

void BM_RefreshStatusReport(benchmark::State& state) {
  const std::string text = FortyLineReport();
  appweave::ui::StreamStatusReport report;
  report.Parse(text);
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    report.Parse(text);
    allocations += scope.Count();
    benchmark::DoNotOptimize(report.FurtherLines.data());
  }
  state.counters["allocations_per_refresh"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RefreshStatusReport)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
