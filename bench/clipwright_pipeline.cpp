// The whole clipwright packets-mode pipeline, in process, on a generated 10-minute take
// (12,000 raw frames, three sub-frame messages each): read the store, decode, select the object,
// build its raw stream, run the five stages, splice the post rows back and write the store.
// The take is generated once; each iteration starts from the file, as the program does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "clipwright/pipeline/objs_frame_view.h"
#include "clipwright/pipeline/packet_store.h"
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
  std::string dir;
  std::string input;
  std::string output;
};

const TakeFiles& generated_take() {
  static const TakeFiles files = [] {
    TakeFiles f;
    f.dir = (std::filesystem::temp_directory_path() / "bench_clipwright_pipeline").string();
    std::filesystem::create_directories(f.dir);
    f.input = f.dir + "/ObjsFrame.packets.bin";
    f.output = f.dir + "/post_motion.packets.bin";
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
    clipwright::MessageList messages;
    std::vector<clipwright::ObjsFrameView> views;
    std::vector<uint32_t> candidates;
    uint32_t obj = 0;
    clipwright::MotionStream raw;
    clipwright::RecorderStats recorder;
    clipwright::PipelineResult result;
    clipwright::SpliceStats splice;
    if (clipwright::read_packet_store(files.input, messages) != 0 ||
        clipwright::decode_all_messages(messages, views) != 0) {
      state.SkipWithError("cannot read the generated take");
      break;
    }
    clipwright::collect_raw_motion_objs(views, candidates);
    if (clipwright::select_obj(candidates, std::nullopt, obj) != 0 ||
        clipwright::build_raw_stream(messages, views, obj, raw, recorder) != 0 ||
        clipwright::run_stages(params, raw, replay, result, log) != 0 ||
        clipwright::splice_post_rows(result.post, messages, obj, views, splice) != 0 ||
        clipwright::write_packet_store(files.output, messages) != 0) {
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
