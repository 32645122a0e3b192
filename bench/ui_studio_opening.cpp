// The studio opening's per-frame work. The joint view is set up on the test humanoid (55 bones,
// skinned) inside a 300 x 150 element (a 600 x 300 texture), with bone markers:
//   BM_AvatarTabFrame   one frame of the avatar tab: the playback loop over a host whose solve is
//                       faked (it succeeds at once), the camera update with the bone lines and
//                       markers, and the hover pick at the view's centre (budget: 1 ms of 16.7);
//   BM_PickBone200      BonePicker over 200 bones in front of the camera (budget: 20 µs);
//   BM_ViewRaster       the view camera rendering the humanoid into its texture: the real raster
//                       cost the avatar tab adds when the cameras draw;
//   BM_ComputeAllowedBones  the joint lists' allowed-bone rule for one row (the marks a pick
//                       shows), with 24 rows over a 200-bone avatar, half of the rows assigned,
//                       the hierarchy five chains of 40 bones below the root so that every walk
//                       is long (budget: 2 ms).
// Allocations per iteration are reported (tests/support/AllocationCounter replaces operator new).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/avatar/RestPoseSolver.h"
#include "app/ui/studio/BonePicker.h"
#include "app/ui/studio/JointRecordCatalog.h"
#include "app/ui/studio/PlaybackLoop.h"
#include "app/ui/studio/StudioViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

void ReportAllocations(benchmark::State& state, long long allocations) {
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// The joint view on the test humanoid.
struct JointView {
  std::unique_ptr<engine::Panel> panel = std::make_unique<engine::Panel>();
  std::shared_ptr<engine::VisualElement> element = std::make_shared<engine::VisualElement>();
  std::shared_ptr<StudioViewportCamera> view = std::make_shared<StudioViewportCamera>();

  JointView() {
    panel->SetScreenSize(1280, 720);
    std::vector<std::string> images;
    for (const auto& d : engine::StyleSheetParser::ParseDeclarations("width: 300px; height: 150px", "inline", images)
                             .declarations) {
      element->style().Set(d.property, d.value);
    }
    panel->visualTree().Add(element);
    panel->UpdateStylesAndLayout();
    const appweave::test_support::HumanoidFixture humanoid = appweave::test_support::BuildHumanoid();
    const auto rig = humanoid.avatar->AddComponent<RestPoseSolver>();
    rig->ComputeRestPose();
    const auto avatar = humanoid.avatar->AddComponent<AvatarComponent>();
    avatar->rig = rig;
    view->SetupWithAvatar(avatar, *element, [] { return 1.0f; }, [](const engine::VisualElement&) { return true; }, 0,
                          true);
  }
  ~JointView() { view->Dispose(); }
};

// The avatar tab's host: a whole-body clip of 67.5 s, the solve faked.
class AvatarTabHost final : public PlaybackLoopHost {
 public:
  explicit AvatarTabHost(StudioViewportCamera& view) : view_(view) {}
  bool StopRequested() const override { return false; }
  void SyncSelection() override { view_.SetHoveredBone(view_.PickBone(engine::Vector2(150, 75))); }
  bool SelectionActive() const override { return false; }
  void ClearSelection() override {}
  std::int32_t ActiveTab() const override { return PlaybackLoop::kAvatarTab; }
  std::int32_t ActiveClipEntry() const override { return 1; }
  bool IsClipAvailable(std::int32_t) override { return true; }
  float ClipDuration(std::int32_t) override { return 67.5f; }
  void SampleClip(std::int32_t, float) override {}
  std::string ClipLoadError(std::int32_t) override { return {}; }
  bool IsCharacterView() override { return false; }
  bool SetupPending() const override { return false; }
  void SetSetupPending(bool) override {}
  bool RebuildSolverSetup() override { return true; }
  void SetSetupValid(bool) override {}
  void RefreshOverlays() override {}
  float ClipTime() const override { return time_; }
  void SetClipTime(float time) override { time_ = time; }
  bool BarPaused() const override { return false; }
  void SetBarPosition(float) override {}
  void SetBarVisible(bool) override {}
  void DrawClipCharacter(std::int32_t) override {}
  bool SolveAvatar(bool, float) override {
    view_.ApplyCameraTransform();  // what a successful solve ends with
    return true;
  }
  void MirrorAvatarPose() override {}
  void DrawAvatarOverlays(bool) override {}
  void DrawReferenceFigure() override {}
  void RecordTrails() override {}
  void ShowClipMessage(const std::string&, bool) override {}

 private:
  StudioViewportCamera& view_;
  float time_ = 0.0f;
};

void BM_AvatarTabFrame(benchmark::State& state) {
  engine::RenderPipeline::SetCameraRenderingEnabled(false);
  JointView joint;
  AvatarTabHost host(*joint.view);
  PlaybackLoop::Frame(host, 1.0f / 60.0f, false);
  ::test_support::AllocationScope scope;
  for (auto _ : state) benchmark::DoNotOptimize(PlaybackLoop::Frame(host, 1.0f / 60.0f, false));
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_AvatarTabFrame)->Unit(benchmark::kMicrosecond);


void BM_PickBone200(benchmark::State& state) {
  const auto camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  camera->SetAspect(2.0f);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-1.0f, 1.0f);
  std::vector<engine::Vector3> bones;
  for (int i = 0; i < 200; ++i) bones.emplace_back(across(random), 1.0f + across(random), 3.0f + across(random));
  ::test_support::AllocationScope scope;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BonePicker::Pick(*camera, bones, nullptr, [](std::int32_t) { return 1.0f; }, 300.0f,
                                              150.0f, engine::Vector2(150, 75)));
  }
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_PickBone200)->Unit(benchmark::kMicrosecond);

void BM_ViewRaster(benchmark::State& state) {
  engine::RenderPipeline::SetCameraRenderingEnabled(true);
  JointView joint;
  joint.view->ViewCamera()->Render();
  for (auto _ : state) joint.view->ViewCamera()->Render();
  engine::RenderPipeline::SetCameraRenderingEnabled(false);
}
BENCHMARK(BM_ViewRaster)->Unit(benchmark::kMillisecond);

constexpr std::int32_t kBones = 200;
constexpr std::int32_t kChainLength = 40;

std::vector<std::int32_t> FiveChains() {
  std::vector<std::int32_t> parents(kBones, -1);
  for (std::int32_t b = 1; b < kBones; ++b) parents[static_cast<std::size_t>(b)] = (b - 1) % kChainLength == 0 ? 0 : b - 1;
  return parents;
}

void BM_ComputeAllowedBones(benchmark::State& state) {
  const std::vector<std::int32_t> parents = FiveChains();
  // Chains: 1-40 trunk and head, 41-80 left arm, 81-120 right arm, 121-160 left leg, 161-199 right leg.
  JointRecordCatalog body(false, {}, {0, 39, 45, -1, 70, 125, -1, 150, 85, -1, 110, 165, -1, 190});
  JointRecordCatalog fingers(true, {}, {72, -1, 76, -1, -1, 112, -1, -1, 116, -1});
  const auto row = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<bool> allowed = body.ComputeAllowedBones(row, fingers, parents);
    benchmark::DoNotOptimize(allowed);
  }
}
// Row 3: between two assigned rows; row 0: the root, with every other assignment below it.
BENCHMARK(BM_ComputeAllowedBones)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
