// Bone-name matching costs. The match routine spreads its work over frames (two set-up frames,
// one or two per target, one per rig bone, one for the result); BM_MatchRoutine runs all of them
// back to back and reports the frame count, so time / frames is the average cost of one frame's
// step. BM_BuildVariantTable is the variant-table build done once per process. The name benchmarks
// run the per-bone functions over every bone name of the 70-bone test rig.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/avatar/BoneNameMatcher.h"
#include "app/avatar/PoseMirrorNames.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "platform/engine/core/Scene.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace {

using appweave::BoneNameMatcher;
using appweave::RestPoseSolver;
using appweave::test_support::BoneNameStyle;
using appweave::test_support::HumanoidVariant;

struct Rig {
  appweave::test_support::HumanoidFixture fixture;
  engine::Ref<RestPoseSolver> rig;
};

Rig BuildRig(HumanoidVariant variant, BoneNameStyle style) {
  Rig r{appweave::test_support::BuildHumanoid({.style = style, .variant = variant}), {}};
  r.rig = r.fixture.avatar->AddComponent<RestPoseSolver>();
  r.rig->ComputeRestPose();
  return r;
}

std::vector<std::string> ReferenceNames() {
  const auto& names = appweave::SkeletonDefinition::BoneNames;
  return std::vector<std::string>(names.begin(), names.end());
}

// What the first binding of the process pays in BoneNameMatcher::Prepare (later ones share it).
void BM_BuildVariantTable(benchmark::State& state) {
  for (auto _ : state) {
    BoneNameMatcher::VariantMap table =
        BoneNameMatcher::BuildVariantTable(appweave::BoneAliasTable::AliasLists());
    for (auto& entry : table.MutableEntries()) entry.value.BuildSet();
    benchmark::DoNotOptimize(table.size());
  }
}
BENCHMARK(BM_BuildVariantTable)->Unit(benchmark::kMicrosecond);

// range(0): rig bones (55 or 70); range(1): naming style.
void BM_MatchRoutine(benchmark::State& state) {
  const Rig r =
      BuildRig(state.range(0) == 70 ? HumanoidVariant::Extended70 : HumanoidVariant::Standard,
               static_cast<BoneNameStyle>(state.range(1)));
  BoneNameMatcher matcher;
  matcher.Prepare();
  const std::vector<std::string> targets = ReferenceNames();
  int64_t frames = 0;
  for (auto _ : state) {
    auto result = std::make_shared<appweave::BoneMatchResult>();
    engine::IEnumerator routine = matcher.MatchRoutine(targets, r.rig, result);
    frames = 0;
    while (routine.MoveNext()) ++frames;
    benchmark::DoNotOptimize(result->size());
  }
  state.counters["frames"] = static_cast<double>(frames);
  engine::Scene::Clear();
}
BENCHMARK(BM_MatchRoutine)
    ->Args({55, static_cast<int64_t>(BoneNameStyle::Reference)})
    ->Args({70, static_cast<int64_t>(BoneNameStyle::Reference)})
    ->Args({70, static_cast<int64_t>(BoneNameStyle::SnakePrefixed)})
    ->Args({70, static_cast<int64_t>(BoneNameStyle::UpperSpaced)})
    ->Unit(benchmark::kMicrosecond);

std::vector<std::string> RigNames() {
  const Rig r = BuildRig(HumanoidVariant::Extended70, BoneNameStyle::SideSuffix);
  std::vector<std::string> names = BoneNameMatcher::BoneTransformNames(*r.rig);
  engine::Scene::Clear();
  return names;
}

void BM_NormalizeName(benchmark::State& state) {
  const std::vector<std::string> names = RigNames();
  for (auto _ : state) {
    for (const std::string& name : names)
      benchmark::DoNotOptimize(BoneNameMatcher::NormalizeName(name));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_NormalizeName)->Unit(benchmark::kMicrosecond);

void BM_MirrorCandidates(benchmark::State& state) {
  const std::vector<std::string> names = RigNames();
  for (auto _ : state) {
    for (const std::string& name : names) {
      for (const std::string& candidate : appweave::PoseMirrorNames::MirrorCandidates(name)) {
        benchmark::DoNotOptimize(candidate.data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_MirrorCandidates)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
