// The application core's storage and capture.
//
// JsonStoreSave: JsonStore::Save of a 1,000-take workspace (about 5.6 MB of index), the temporary
// file and the folder flushed to the device every time (the budget is 50 ms). WorkspaceLoad: the
// same index loaded with its checks. CaptureTake: a 36,000-record take (ten minutes at 60 frames
// per second) replayed through a character with the real IK rig; counters give the records per
// second.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/Workspace.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/ik/IkRigFactory.h"
#include "bench/clipwright_bench_folder.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/core/WorkspaceFixtures.h"
#include "tests/app/ik/IkTestSupport.h"

namespace {

using namespace appweave;
using engine::Quaternion;
using test_support::ThousandTakes;

// One folder serves the whole process; each benchmark works under its own names in it, so their
// files do not meet.
clipwright::bench_support::PrivateFolder& Folder() {
  static clipwright::bench_support::PrivateFolder folder("bench-app-core");
  return folder;
}


// The initialiser of the static runs once per process, so each benchmark can call this first
// without setting the variables again.
void Prepare() {
  static const bool ready = [] {
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", (Folder().path() + "/data").c_str(), 1);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (Folder().path() + "/cache").c_str(), 1);
    engine::Application::SetVersion("0.1.0");
    return true;
  }();
  (void)ready;
}

void JsonStoreSave(benchmark::State& state) {
  Prepare();
  const auto ws = ThousandTakes(Folder().path() + "/save");
  // This untimed save puts an index in place, so each timed save meets an existing one.
  JsonStore::Save(*ws);
  for (auto _ : state) JsonStore::Save(*ws);
  state.counters["index_MB"] = static_cast<double>(std::filesystem::file_size(ws->IndexPath())) / 1e6;
}
BENCHMARK(JsonStoreSave)->Unit(benchmark::kMillisecond);

void WorkspaceLoad(benchmark::State& state) {
  Prepare();
  const std::string root = Folder().path() + "/load";
  // The index is written once outside the loop; only the load is timed.
  JsonStore::Save(*ThousandTakes(root));
  for (auto _ : state) benchmark::DoNotOptimize(Workspace::Load(root));
}
BENCHMARK(WorkspaceLoad)->Unit(benchmark::kMillisecond);

// The T-pose with the left arm lifted by the frame id, for every frame.
class BenchConverter final : public IFrameConverter {
 public:
  // Sizes the entry on first use and afterwards rewrites just two values, so reused entries need
  // no new arrays. Frame 149 turns the arm by 149 % 90 = 59 degrees and sets the height to 1.0 +
  // 0.001 * 49 = 1.049.
  void ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) override {
    if (entries.Objects.empty()) {
      entries.Objects.emplace_back();
      entries.Objects[0].Positions = test_support::TPoseLocalPositions();
      entries.Objects[0].Rotations.assign(SkeletonDefinition::Count, Quaternion::identity);
    }
    entries.Objects[0].Rotations[SkeletonDefinition::LeftArm] =
        Quaternion::Euler(0, 0, static_cast<float>(frame.frame_id() % 90));
    entries.Objects[0].Positions[1].y = 1.0f + 0.001f * static_cast<float>(frame.frame_id() % 50);
  }
  bool HasObjectData(const FrameEntries& entries) override { return !entries.Objects.empty(); }
  // Valid only after ConvertFrame has filled the entries, which HasObjectData tells; an empty list
  // has no element 0.
  ObjectFrameData& GetObjectData(FrameEntries& entries) override { return entries.Objects[0]; }
  void ReleaseFrame(FrameEntries&) override {}
};

void CaptureTake(benchmark::State& state) {
  Prepare();
  InstallIkRig();
  FrameConverterSeam::Install(std::make_shared<BenchConverter>());
  // 10 minutes * 60 seconds * 60 frames.
  constexpr int kRecords = 36000;
  const std::string store = Folder().path() + "/capture/ObjsFrame.packets.bin";
  {
    PacketStoreWriter writer(store);
    writer.Open();
    // One message is reused for the whole store: the object is added once and only the frame id
    // changes between records.
    link::ObjsFrame frame;
    frame.add_objs()->set_obj_id(1);
    for (int i = 0; i < kRecords; ++i) {
      frame.set_frame_id(static_cast<std::uint32_t>(i));
      const std::string bytes = frame.SerializeAsString();
      // The span only points into bytes, which must live until the call returns.
      writer.WriteRecord(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    // The store is closed before AddTake is given its path, so the take is made from a finished
    // file.
    writer.Close();
  }
  auto ws = Workspace::Create(Folder().path() + "/capture-ws");
  AppState::CurrentWorkspace = ws;
  NewTakeData data;
  data.Name = "Ten minutes";
  data.DataFiles[0] = store;
  data.Details = std::make_shared<TakeDetails>();
  data.Details->Values = {0.5f, 0.5f, 0.5f, 0.5f};
  // The sink stays in place until after the timed loop, so messages logged during the capture are
  // dropped too, and printing them costs no measured time.
  engine::Debug::SetSink([](engine::LogType, std::string_view) {});  // the "added" message
  const auto take = ws->AddTake(data);
  const auto fixture = test_support::BuildIkRigFixture(1.0f);
  const auto variants = engine::GameObject::Create("variants")->AddComponent<PlatformVariantSet>();
  variants->CharacterTemplate = fixture.humanoid.avatar;
  for (auto _ : state) benchmark::DoNotOptimize(variants->CaptureTake(*take));
  // kIsRate divides the total by the measured time: one pass of 36,000 records in 2 seconds would
  // show 18,000.
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
  // Takes the discarding sink out again, as it is global and would outlive this benchmark.
  engine::Debug::SetSink({});
}
// Fixed at one pass, so the library does not repeat the long capture to steady its figure.
BENCHMARK(CaptureTake)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
