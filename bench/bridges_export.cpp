// Take export of a 10-minute take (36,000 frames x 55 bones at 60 fps): BVH (budget 2 s) and FBX
// (budget 5 s) through the whole export path (range copy, preparation, writer, temporary file and
// rename). Each run reports the file size and the process's peak resident memory so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include "app/bridges/MotionFileExporter.h"
#include "app/core/TakeRecord.h"
#include "tests/app/bridges/ExportTestSupport.h"

namespace {

using namespace appweave;

constexpr std::int32_t kTenMinutes = 36'000;

const TakeExportSource& LongTake() {
  static const TakeExportSource source = test_support::WalkSource(kTenMinutes);
  return source;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void RunExport(benchmark::State& state, std::int32_t format, const char* name) {
  const TakeExportSource& source = LongTake();
  const TakeRecord take;
  test_support::ExportFolder folder;
  const std::string path = folder.File(name);
  SettingsDataSubsection settings;
  settings.Format = format;
  for (auto _ : state) {
    MotionFileExporter::Export(source, take, path, settings);
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakMegabytes();
}

void BM_ExportBvhTenMinutes(benchmark::State& state) { RunExport(state, 0, "take.bvh"); }
BENCHMARK(BM_ExportBvhTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportFbxTenMinutes(benchmark::State& state) { RunExport(state, 1, "take.fbx"); }
BENCHMARK(BM_ExportFbxTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
