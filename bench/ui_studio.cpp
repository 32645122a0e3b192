// The studio view's per-event and per-frame work with recording stand-ins for its views and
// lists: one slider event on the edit road (the row writes the editor's copy, ApplySettingsToViews
// writes the solver data, the preview view takes it, the overlays' visibility is decided and both
// views redraw), the overlay refresh alone and with its guide lines, the hover poll, and the guide preview's world matrices
// (a 70-node hierarchy listed children first) with two bend indicators, and per playback frame the
// trails and the reference trunk's chain pass. Allocations per iteration
// are reported (tests/support/AllocationCounter replaces operator new).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ik/ChainPassSet.h"
#include "app/ui/studio/GuidePreview.h"
#include "app/ui/studio/LimbIndicatorBuilder.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/NodeHierarchy.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeStudioWidgets.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

struct Studio {
  std::shared_ptr<SolverDataC> definition = SolverDataC::CreateDefault();
  ConfigEditorModel editor{*definition->Profile, *ProfilePresets::CreateAlternate(),
                           ConfigOptionValues::From(*definition)};
  ScaledValueRef subject;
  FakeStudioWidgets widgets{20, 30};
  StudioController controller;
  int overlayUpdates = 0;

  Studio() {
    editor.SetSubjects(&subject, nullptr, true, true);
    editor.SetActiveFlag(true);
    controller.configEditor = &editor;
    widgets.Connect(controller);
    controller.definitionData = definition;
    controller.mode = 2;
    controller.showOverlays = [this](const OverlayVisibility&) { ++overlayUpdates; };
    editor.SettingsChanged.Add([this] { controller.ApplySettingsToViews(); });
  }
};

void ReportAllocations(benchmark::State& state, long long allocations) {
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_EditRoadPerSliderEvent(benchmark::State& state) {
  Studio studio;
  const ConfigProfileRow& row = *ConfigProfileRows::Find("cfg-key-width-Level2");
  float t = 0.3f;
  studio.editor.SetProfileRow(row, t);
  test_support::AllocationScope scope;
  for (auto _ : state) {
    t = t > 0.7f ? 0.3f : t + 0.001f;
    benchmark::DoNotOptimize(studio.editor.SetProfileRow(row, t));
  }
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_EditRoadPerSliderEvent);

void BM_RefreshOverlays(benchmark::State& state) {
  Studio studio;
  studio.controller.RefreshOverlays();
  test_support::AllocationScope scope;
  for (auto _ : state) studio.controller.RefreshOverlays();
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_RefreshOverlays);

// The overlay refresh with its guide lines: on a figure of two legs and two arms under a hips
// node, both views' pair segments, midpoint dots and limb rays drawn into a sink.
void BM_RefreshOverlaysWithGuideLines(benchmark::State& state) {
  Studio studio;
  studio.editor.SetOptionBFlag(true);
  studio.editor.SetOptionCFlag(true);
  const std::vector<std::int32_t> parents{-1, 0, 1, 2, 0, 4, 5, 0, 7, 8, 0, 10, 11};
  std::vector<engine::Matrix4x4> locals;
  const engine::Vector3 offsets[] = {{0, 1, 0},      {-0.1f, 0, 0}, {0, -0.4f, 0}, {0, -0.4f, 0}, {0.1f, 0, 0},
                                     {0, -0.4f, 0},  {0, -0.4f, 0}, {-0.2f, 0.4f, 0}, {-0.3f, 0, 0}, {-0.3f, 0, 0},
                                     {0.2f, 0.4f, 0}, {0.3f, 0, 0},  {0.3f, 0, 0}};
  for (const engine::Vector3& o : offsets) locals.push_back(engine::Matrix4x4::Translate(o));
  const DiagramChains chains{{1, {{1, 0, 0, 2}, {2, 0, 0, 1}, {3, 0, 0, 3}}},
                             {2, {{4, 0, 0, 2}, {5, 0, 0, 1}, {6, 0, 0, 3}}},
                             {4, {{7, 0, 0, 2}, {8, 0, 0, 1}, {9, 0, 0, 3}}},
                             {5, {{10, 0, 0, 2}, {11, 0, 0, 1}, {12, 0, 0, 3}}}};
  studio.controller.guide = GuidePreview::Build(parents, locals, chains);
  auto root = engine::GameObject::Create("root");
  std::vector<engine::Ref<engine::GameObject>> objects;
  std::vector<engine::Ref<engine::Transform>> bones;
  for (const engine::Matrix4x4& m : studio.controller.guide.world) {
    objects.push_back(engine::GameObject::Create("bone"));
    objects.back()->transform()->SetPositionAndRotation(m.GetPosition(), engine::Quaternion::identity);
    bones.push_back(objects.back()->transform());
  }
  const StudioController::OverlayCharacter character{
      [&bones] { return std::span<const engine::Ref<engine::Transform>>(bones); },
      [&root]() -> const engine::Transform* { return root->transform().get(); }};
  studio.controller.mainCharacter = character;
  studio.controller.previewCharacter = character;
  std::size_t lines = 0;
  studio.controller.drawOverlay = [&lines](StudioController::OverlayRole,
                                           std::span<const std::vector<engine::Vector3>> drawn,
                                           StudioController::OverlayWidth) { lines += drawn.size(); };
  studio.controller.RefreshOverlays();
  test_support::AllocationScope scope;
  for (auto _ : state) studio.controller.RefreshOverlays();
  benchmark::DoNotOptimize(lines);
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_RefreshOverlaysWithGuideLines);

void BM_HoverPoll(benchmark::State& state) {
  Studio studio;
  studio.widgets.first.objects[3] = 12;
  int frame = 0;
  studio.controller.PollHover();
  test_support::AllocationScope scope;
  for (auto _ : state) {
    studio.widgets.objectList.pointerRow = (++frame / 4) % 2 == 0 ? 12 : 30;
    studio.controller.PollHover();
  }
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_HoverPoll);

void BM_GuideWorldMatricesAndBends(benchmark::State& state) {
  // A chain-like hierarchy of 70 nodes listed children first: node i's parent is i + 1.
  constexpr int kNodes = 70;
  std::vector<std::int32_t> parents(kNodes);
  std::vector<engine::Matrix4x4> locals(kNodes, engine::Matrix4x4::Translate(engine::Vector3(0.0f, 0.1f, 0.0f)));
  for (int i = 0; i < kNodes; ++i) parents[static_cast<std::size_t>(i)] = i + 1 < kNodes ? i + 1 : -1;
  std::vector<engine::Matrix4x4> world;
  std::vector<std::int32_t> scratch;
  const std::vector<JointMapEntry> limb{{40, 0, 0, 2}, {39, 0, 0, 1}, {38, 0, 0, 1}, {37, 0, 0, 3}};
  const std::vector<JointMapEntry> hand{{20, 0, 0, 2}, {19, 0, 0, 3}};
  NodeHierarchy::WorldMatrices(parents, locals, world, scratch);
  test_support::AllocationScope scope;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NodeHierarchy::WorldMatrices(parents, locals, world, scratch));
    benchmark::DoNotOptimize(LimbIndicatorBuilder::Build(world, limb, hand));
    benchmark::DoNotOptimize(LimbIndicatorBuilder::Build(world, limb, hand));
  }
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_GuideWorldMatricesAndBends);

// One playback frame of the trails: two limb tuples recorded for the main avatar and the
// reference character, then drawn (trails full at 120 points).
void BM_TrailsPerFrame(benchmark::State& state) {
  StudioController controller;
  std::size_t drawn = 0;
  controller.drawTrailLines = [&drawn](std::span<const std::vector<engine::Vector3>> main,
                                       std::span<const std::vector<engine::Vector3>> reference) {
    drawn += main.size() + reference.size();
  };
  const std::vector<engine::Vector3> points{{0.1f, 1.0f, 0.2f}, {-0.1f, 1.0f, 0.2f}};
  for (int i = 0; i < 130; ++i) controller.RecordTrails(points, points);
  controller.DrawTrails();
  test_support::AllocationScope scope;
  for (auto _ : state) {
    controller.RecordTrails(points, points);
    controller.DrawTrails();
  }
  benchmark::DoNotOptimize(drawn);
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_TrailsPerFrame);

// One playback frame of the reference trunk: the eight trunk bones captured in the reference
// space and the chain pass turned with them.
void BM_TrunkRotationsPerFrame(benchmark::State& state) {
  auto root = engine::GameObject::Create("reference");
  std::vector<engine::Ref<engine::Transform>> bones;
  for (int i = 0; i <= 8; ++i) {
    auto bone = engine::GameObject::Create("bone");
    bone->transform()->SetPositionAndRotation({0.0f, 1.0f + 0.1f * static_cast<float>(i), 0.0f},
                                              engine::Quaternion::Euler(5.0f * static_cast<float>(i), 0.0f, 0.0f));
    bones.push_back(bone->transform());
  }
  const auto rest = MainStudioPanel::CapturePose(StudioController::kTrunkChain, bones, *root->transform());
  ChainPassData pass = ChainPassSet::Build(rest.first, rest.second, 4, {1.0f, 0.0f, 0.0f});
  StudioController controller;
  controller.ApplyTrunkRotations(pass, bones, *root->transform());
  test_support::AllocationScope scope;
  for (auto _ : state) controller.ApplyTrunkRotations(pass, bones, *root->transform());
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_TrunkRotationsPerFrame);

}  // namespace

BENCHMARK_MAIN();
