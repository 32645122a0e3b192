// The take review's load of a ten-minute take: 12,000 frame ids of the take generator's walker,
// three recorded frames each (36,000 records, 60 per second), written as a packet store.
//
// ReviewReplayLoad: the review's frame-replay store opened through TakeReviewController (records
// kept as their bytes; a frame is parsed when it is shown). DecodedReaderLoad: the same store read
// with every frame decoded and kept beside its bytes, for comparison. Counters: store_MiB, the
// peak heap growth during the load (peak_MiB) and its ratio to the store size (peak_per_store,
// the aim is under 2).
//
// WholeTakeCapture: PlatformVariantSet::CaptureTake of the same store through a character with
// the real IK rig (every frame posed), the whole take loaded and replayed into a RecordedClip; its
// peak includes the clip it returns (clip_MiB, the bone poses of every frame).
//
// StoreRangeCut: the middle half of the same store copied into a new store, as cutting a take does
// (Workspace::CopyStoreRange); its peak is the whole store read plus the copy being written.
//
// The heap is measured by the replaced global allocation functions of
// tests/support/AllocationCounter: every allocation adds its usable size to a running total whose
// maximum is kept.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/AppState.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/TakeReviewController.h"
#include "app/core/Workspace.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/ik/IkRigFactory.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "bench/clipwright_bench_folder.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tools/take_generator/take_synth.h"

namespace {

using namespace appweave;

constexpr std::uint32_t kFrameIds = 12000;  // ten minutes at 20 frame ids per second
constexpr const char* kStoreRelative = "takes/review/ObjsFrame.packets.bin";

clipwright::bench_support::PrivateFolder& Folder() {
  static clipwright::bench_support::PrivateFolder folder("core-review-load");
  return folder;
}

// The workspace with the generated store, made once; returns the store's absolute path.
const std::string& StorePath() {
  static const std::string path = [] {
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", (Folder().path() + "/data").c_str(), 1);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (Folder().path() + "/cache").c_str(), 1);
    engine::Application::SetVersion("0.1.0");
    AppState::CurrentWorkspace = Workspace::Create(Folder().path() + "/workspace");
    const std::string store = AppState::CurrentWorkspace->Root + "/" + kStoreRelative;
    std::filesystem::create_directories(std::filesystem::path(store).parent_path());
    clipwright::synth::TakeOptions options;
    options.frames = kFrameIds;
    const clipwright::synth::GeneratedTake take = clipwright::synth::generate_take(options);
    PacketStoreWriter writer(store);
    writer.Open();
    for (const std::string& r : take.records) {
      writer.WriteRecord(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(r.data()), r.size()));
    }
    writer.Close();
    return store;
  }();
  return path;
}

void ReportPeak(benchmark::State& state, long long peakGrowth, std::int32_t records) {
  const double store = static_cast<double>(std::filesystem::file_size(StorePath()));
  const double peak = static_cast<double>(peakGrowth);
  state.counters["records"] = records;
  state.counters["store_MiB"] = store / (1024.0 * 1024.0);
  state.counters["peak_MiB"] = peak / (1024.0 * 1024.0);
  state.counters["peak_per_store"] = peak / store;
}

void ReviewReplayLoad(benchmark::State& state) {
  StorePath();
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  const auto review = engine::GameObject::Create("review")->AddComponent<TakeReviewController>();
  review->PrimarySlot = engine::GameObject::Create("slot")->AddComponent<AvatarSlot>();
  review->ShownTake = std::make_shared<TakeRecord>();
  review->ShownTake->DataPath = kStoreRelative;
  AppState::ShowRawPose = true;
  long long peak = 0;
  for (auto _ : state) {
    review->ApplyFrameReplay({false, review->PrimarySlot});  // closed between runs
    const ::test_support::HeapPeakScope heap;
    review->ApplyFrameReplay(review->GetFrameReplayState());
    benchmark::DoNotOptimize(review->FrameReader->Count());
    peak = heap.PeakGrowth();
  }
  ReportPeak(state, peak, review->FrameReader->Count());
  review->ApplyFrameReplay({false, review->PrimarySlot});
  engine::Debug::SetSink({});
}
BENCHMARK(ReviewReplayLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void DecodedReaderLoad(benchmark::State& state) {
  const std::string& path = StorePath();
  long long peak = 0;
  std::int32_t records = 0;
  for (auto _ : state) {
    const ::test_support::HeapPeakScope heap;
    const PacketStoreReader<link::ObjsFrame> reader(path, &ObjsFrameSubscriber::Decode);
    records = reader.Count();
    benchmark::DoNotOptimize(records);
    peak = heap.PeakGrowth();
  }
  ReportPeak(state, peak, records);
}
BENCHMARK(DecodedReaderLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void StoreRangeCut(benchmark::State& state) {
  StorePath();
  const std::string output = Folder().path() + "/cut";
  std::filesystem::create_directories(output);
  long long peak = 0;
  std::int32_t records = 0;
  for (auto _ : state) {
    const ::test_support::HeapPeakScope heap;
    auto writer = AppState::CurrentWorkspace->CopyStoreRange(kStoreRelative, 0.25f, 0.75f, output);
    peak = heap.PeakGrowth();
    records = writer->RecordCount();
  }
  ReportPeak(state, peak, records);
}
BENCHMARK(StoreRangeCut)->Unit(benchmark::kMillisecond)->Iterations(1);

// The T-pose with the left arm lifted by the frame id, for every frame.
class PosingConverter final : public IFrameConverter {
 public:
  void ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) override {
    if (entries.Objects.empty()) {
      entries.Objects.emplace_back();
      entries.Objects[0].Positions = appweave::test_support::TPoseLocalPositions();
      entries.Objects[0].Rotations.assign(SkeletonDefinition::Count, engine::Quaternion::identity);
    }
    entries.Objects[0].Rotations[SkeletonDefinition::LeftArm] =
        engine::Quaternion::Euler(0, 0, static_cast<float>(frame.frame_id() % 90));
  }
  bool HasObjectData(const FrameEntries& entries) override { return !entries.Objects.empty(); }
  ObjectFrameData& GetObjectData(FrameEntries& entries) override { return entries.Objects[0]; }
  void ReleaseFrame(FrameEntries&) override {}
};

void WholeTakeCapture(benchmark::State& state) {
  StorePath();
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});
  InstallIkRig();
  FrameConverterSeam::Install(std::make_shared<PosingConverter>());
  auto take = std::make_shared<TakeRecord>();
  take->DataPath = kStoreRelative;
  take->DetailsSnapshot->Values = {0.5f, 0.5f, 0.5f, 0.5f};
  const auto fixture = appweave::test_support::BuildIkRigFixture(1.0f);
  const auto variants = engine::GameObject::Create("variants")->AddComponent<PlatformVariantSet>();
  variants->CharacterTemplate = fixture.humanoid.avatar;
  long long peak = 0;
  std::int32_t frames = 0;
  double clipBytes = 0.0;
  for (auto _ : state) {
    const ::test_support::HeapPeakScope heap;
    const long long before = ::test_support::HeapBytes();
    auto clip = variants->CaptureTake(*take);
    peak = heap.PeakGrowth();
    clipBytes = static_cast<double>(::test_support::HeapBytes() - before);
    frames = clip->FrameCount();
    benchmark::DoNotOptimize(clip);
  }
  ReportPeak(state, peak, frames);
  state.counters["clip_MiB"] = clipBytes / (1024.0 * 1024.0);
  FrameConverterSeam::Install(nullptr);
  engine::Debug::SetSink({});
}
BENCHMARK(WholeTakeCapture)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
