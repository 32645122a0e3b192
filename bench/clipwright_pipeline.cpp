// The whole clipwright packets-mode pipeline, in process, on a generated 10-minute take
// (12,000 raw frames, three sub-frame messages each): scan the store, select the object, build
// its raw stream, run the five stages, plan the splice and write the spliced store, as the
// program does. The take is generated once into a private temporary folder, removed at the end;
// each iteration starts from the file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/clipwright_bench_folder.h"
#include "clipwright/pipeline/input_store.h"
#include "clipwright/pipeline/pipeline_result.h"
#include "clipwright/pipeline/recorder.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/run_stages.h"
#include "clipwright/pipeline/splice.h"
#include "clipwright/pipeline/stage_params.h"
#include "tools/take_generator/take_files.h"
#include "tools/take_generator/take_synth.h"

namespace {

constexpr uint32_t kTenMinutesOfFrames = 12000;  // 20 raw frames per second

struct TakeFiles {
  std::string input;
  std::string output;
};

const TakeFiles& generated_take() {
  static clipwright::bench_support::PrivateFolder folder("bench_clipwright_pipeline");
  static const TakeFiles files = [] {
    TakeFiles f;
    f.input = folder.file("ObjsFrame.packets.bin");
    f.output = folder.file("post_motion.packets.bin");
    clipwright::synth::TakeOptions options;
    options.frames = kTenMinutesOfFrames;
    options.spin = true;
    const clipwright::synth::GeneratedTake take = clipwright::synth::generate_take(options);
    const std::string error = clipwright::synth::write_packet_store(f.input, take.records);
    if (!error.empty()) std::fprintf(stderr, "bench: %s\n", error.c_str());
    return f;
  }();
  return files;
}

void BM_PacketsPipelineTenMinuteTake(benchmark::State& state) {
  const TakeFiles& files = generated_take();
  const clipwright::StageParams params;
  const clipwright::ReplayOptions replay;
  int64_t raw_rows = 0;
  for (auto _ : state) {
    clipwright::RunLog log(stderr);
    clipwright::InputStore input;
    std::vector<uint32_t> candidates;
    uint32_t obj = 0;
    clipwright::MotionStream raw;
    clipwright::RecorderStats recorder;
    clipwright::PipelineResult result;
    clipwright::SpliceStats splice;
    std::vector<clipwright::SplicePatch> patches;
    if (input.scan(files.input) != 0 || input.check_decoded() != 0) {
      state.SkipWithError("cannot read the generated take");
      break;
    }
    clipwright::collect_raw_motion_objs(input.views(), candidates);
    if (clipwright::select_obj(candidates, std::nullopt, obj) != 0 ||
        clipwright::build_raw_stream(input, input.views(), obj, raw, recorder) != 0 ||
        clipwright::run_stages(params, raw, replay, result, log) != 0 ||
        clipwright::plan_splice(result.post, input, obj, input.views(), splice, patches) != 0 ||
        clipwright::write_spliced_store(input, patches, result.post, files.output) != 0) {
      state.SkipWithError("pipeline failed");
      break;
    }
    raw_rows = static_cast<int64_t>(raw.rows());
    benchmark::DoNotOptimize(result.post.floats.data());
  }
  state.counters["raw_frames"] = static_cast<double>(raw_rows);
  state.SetItemsProcessed(state.iterations() * raw_rows);
}
BENCHMARK(BM_PacketsPipelineTenMinuteTake)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
