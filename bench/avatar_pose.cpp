// The per-frame avatar road on a 70-bone rig (the 55 skeleton bones plus twist, tip and end
// bones), for 1, 4 and 8 avatars: pose application with root lock, mirroring and an IK pass that
// changes nothing; a first-generation solve through a solver that captures the rig's world pose
// and writes its working pose back with ApplySolvedPose; the world-pose capture alone; and a
// whole frame of all of these. Also the one-off costs of an avatar: rest-pose capture and the
// bone-name matching routine. The later solver libraries are replaced by the test fakes, so the
// figures are those of this library's own work.
//
// A counting operator new (linked into this program) checks that 100 warm frames of ApplyPose,
// WritePose and ApplySolvedPose allocate nothing; the check fails the run otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigSource.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SolverHost.h"
#include "platform/engine/core/Scene.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/FakeIkRig.h"
#include "tests/fixtures/ScopedSeam.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

using test_support::HumanoidVariant;

constexpr SolveSwitches kAllSteps{true, true, true, true};
constexpr float kStep = 1.0f / 60.0f;

// The seams the later libraries fill, with the fakes; root lock and mirroring on.
struct Seams {
  std::shared_ptr<test_support::FakeAppCore> core = [] {
    auto c = std::make_shared<test_support::FakeAppCore>();
    c->settings.lockRootInPlace = true;
    c->settings.mirrorPose = true;
    return c;
  }();
  test_support::ScopedSeam<IAppCore> coreSeam{core};
  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics{
      std::make_shared<test_support::FakePoseKinematicsFactory>()};
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1{
      std::make_shared<test_support::FakeBodySolverGen1Factory>()};
};

// One avatar: a 70-bone rig with its rig component, a pose component over the 55 skeleton
// bones, and a bound first-generation solver host.
struct Avatar {
  test_support::RiggedHumanoid rigged;
  engine::Ref<SkeletonPose> pose;
  std::unique_ptr<SolverHost> host;

  explicit Avatar(int index) {
    rigged = test_support::BuildRiggedHumanoid(
        {.variant = HumanoidVariant::Extended70, .origin = {2.0f * static_cast<float>(index), 0.0f, 0.0f}});
    pose = rigged.humanoid.armature->gameObject()->AddComponent<SkeletonPose>();
    pose->Init(std::span<const engine::Ref<engine::Transform>>(rigged.humanoid.bones));
    pose->CaptureRest();
    pose->SetIkRig(std::make_shared<test_support::FakeIkRig>());

    auto definition = test_support::LayoutDefinition(rigged);
    definition->options.switches[0] = true;  // first generation
    host = std::make_unique<SolverHost>();
    host->Setup(definition, rigged.rig);
    host->BindRig(std::make_shared<RigSource>(
        pose, rigged.rig,
        std::make_shared<test_support::FakeBoneNameAliasTable>(test_support::HumanoidChains(rigged.humanoid))));
  }
};

// A tracked pose of the skeleton: the T-pose offsets, the hips walking and turning, an arm
// raised and the fingers bent a little.
struct TrackedPose {
  std::vector<engine::Vector3> positions = test_support::TPoseLocalPositions();
  std::vector<engine::Quaternion> rotations =
      std::vector<engine::Quaternion>(SkeletonDefinition::Count, engine::Quaternion::identity);
  TrackedPose() {
    positions[SkeletonDefinition::Entity] = {3.0f, 0.0f, -4.0f};
    rotations[SkeletonDefinition::Entity] = engine::Quaternion::Euler(0.0f, 35.0f, 0.0f);
    rotations[SkeletonDefinition::RightArm] = engine::Quaternion::Euler(0.0f, 0.0f, 70.0f);
    for (const int32_t finger : SkeletonDefinition::Fingers) {
      rotations[static_cast<size_t>(finger)] = engine::Quaternion::Euler(0.0f, 0.0f, 12.0f);
    }
  }
};

struct Scene {
  Seams seams;
  std::vector<std::unique_ptr<Avatar>> avatars;
  TrackedPose source;
  std::vector<engine::Vector3> positions;
  std::vector<engine::Quaternion> rotations;

  explicit Scene(int count) {
    for (int i = 0; i < count; ++i) avatars.push_back(std::make_unique<Avatar>(i));
    positions = source.positions;
    rotations = source.rotations;
  }
  ~Scene() {
    avatars.clear();
    engine::Scene::Clear();
  }
  // The caller's arrays for one pose (pose application changes them in place).
  void Reload() {
    std::copy(source.positions.begin(), source.positions.end(), positions.begin());
    std::copy(source.rotations.begin(), source.rotations.end(), rotations.begin());
  }
  void ApplyPose(Avatar& avatar) {
    Reload();
    avatar.pose->ApplyPose(positions, rotations);
  }
  void Solve(Avatar& avatar) {
    avatar.host->SetPairValue({0.0f, 1.0f});
    avatar.host->Solve(kAllSteps, nullptr, kStep, nullptr, std::nullopt);
  }
};

// Runs step on every avatar of a scene of state.range(0) avatars per iteration and reports the
// time per avatar.
template <class Step>
void PerAvatar(benchmark::State& state, Step step) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (auto& avatar : scene.avatars) step(scene, *avatar);
  }
  state.counters["avatars"] = static_cast<double>(state.range(0));
  state.counters["per_avatar"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ApplyPose(benchmark::State& state) {
  PerAvatar(state, [](Scene& scene, Avatar& avatar) { scene.ApplyPose(avatar); });
}
BENCHMARK(BM_ApplyPose)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_Solve(benchmark::State& state) {
  PerAvatar(state, [](Scene& scene, Avatar& avatar) { scene.Solve(avatar); });
}
BENCHMARK(BM_Solve)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_CaptureWorldPose(benchmark::State& state) {
  PerAvatar(state, [](Scene&, Avatar& avatar) {
    benchmark::DoNotOptimize(avatar.host->ProfileTables().CaptureWorldPose());
  });
}
BENCHMARK(BM_CaptureWorldPose)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// What the application core does per frame for every tracked avatar.
void BM_WholeFrame(benchmark::State& state) {
  PerAvatar(state, [](Scene& scene, Avatar& avatar) {
    scene.ApplyPose(avatar);
    scene.Solve(avatar);
  });
}
BENCHMARK(BM_WholeFrame)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// 100 warm frames of the three per-frame writes on 8 avatars must not allocate.
void BM_WarmFramesAllocateNothing(benchmark::State& state) {
  Scene scene(8);
  std::vector<std::shared_ptr<IPoseHierarchy>> working;
  for (auto& avatar : scene.avatars) {
    const IPoseHierarchy& rest = *avatar->host->ProfilePlain().RestPose();
    working.push_back(PoseKinematicsSeam::Get().CreatePoseHierarchy(
        PoseHierarchyParts{rest.ParentIndices(), rest.ChildIndices(), rest.LocalMatrices()}));
  }
  auto frame = [&] {
    for (size_t i = 0; i < scene.avatars.size(); ++i) {
      Avatar& avatar = *scene.avatars[i];
      scene.ApplyPose(avatar);
      avatar.pose->WritePose(scene.positions, scene.rotations);
      avatar.host->ProfilePlain().ApplySolvedPose(*working[i]);
    }
  };
  frame();  // warm: the shared pose buffers and the solved-matrix lists grow once
  long long allocations = 0;
  for (auto _ : state) {
    const ::test_support::AllocationScope scope;
    for (int f = 0; f < 100; ++f) frame();
    allocations += scope.Count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("warm frames allocated");
}
BENCHMARK(BM_WarmFramesAllocateNothing)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- one-off costs ----

void BM_ComputeRestPose(benchmark::State& state) {
  Seams seams;
  const auto rigged = test_support::BuildRiggedHumanoid({.variant = HumanoidVariant::Extended70});
  for (auto _ : state) benchmark::DoNotOptimize(rigged.rig->ComputeRestPose());
  engine::Scene::Clear();
}
BENCHMARK(BM_ComputeRestPose)->Unit(benchmark::kMicrosecond);

// The whole definition routine: name matching (spread over frames, driven here without pause),
// rig validation and chain fitting.
void BM_CreateRoutine(benchmark::State& state) {
  Seams seams;
  const auto style = static_cast<test_support::BoneNameStyle>(state.range(0));
  const auto rigged = test_support::BuildRiggedHumanoid({.style = style, .variant = HumanoidVariant::Extended70});
  const RigMappingAsset& asset = RigMappingAsset::Instance();
  int64_t frames = 0;
  for (auto _ : state) {
    std::shared_ptr<ISkeletonDefinitionA> delivered;
    engine::IEnumerator routine = SolverHost::CreateRoutine(
        asset, rigged.rig, [&](std::shared_ptr<ISkeletonDefinitionA> d) { delivered = std::move(d); });
    frames = 0;
    while (routine.MoveNext()) ++frames;
    if (!delivered) state.SkipWithError("no definition delivered");
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.SetLabel(test_support::StyleName(style));
  engine::Scene::Clear();
}
BENCHMARK(BM_CreateRoutine)
    ->DenseRange(0, static_cast<int>(test_support::kAllBoneNameStyles.size()) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace appweave

BENCHMARK_MAIN();
