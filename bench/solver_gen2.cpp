// The second-generation body solver per frame, through the avatar's SolverHost (the real
// first-generation definition and factories, the IK library's helpers), each avatar a 55-bone
// source onto its own 150-bone target with the default solver data. One run is a clip of 3,600
// frames at 1/60: fast arm swings with bending elbows, and the pair flags stepping through
// (1, 0), (1, 1), (0, 1), (0, 0) every 20 frames so that feet are held and released.
// - BM_Solve/avatars/pool/grain: every avatar's Solve each frame, one after another on this
//   thread; its limb pass serial (pool 0) or on the pool with grain records per task.
// Counters (microseconds): avatar_mean / avatar_p99 over every avatar solve, frame_mean /
// frame_p99 over the frames (all avatars); the breakdown per avatar solve (capture, limb_pass,
// limb_solver, twists_legs, write_back) from the solver's phase times; allocs_frame, the global
// operator new calls per frame (all avatars) once warm.
// Aims: under 300 us per avatar serially, 8 avatars under 4 ms per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/avatar/RigSource.h"
#include "app/avatar/SolverHost.h"
#include "app/ik/IkHelpersFactoryB.h"
#include "app/pose/PoseKinematicsFactory.h"
#include "app/pose/SolverDataC2.h"
#include "app/solver_gen1/BodySolverGen1Factory.h"
#include "app/solver_gen1/BoneNameAliasTable.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/solver_gen2/SolverGen2Factory.h"
#include "app/solver_gen2/SolverHostB.h"
#include "platform/engine/core/Scene.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace {

using appweave::BodySolverB;
using appweave::SkeletonDefinition;
using appweave::SolverHost;
using appweave::SolverHostB;
using engine::Quaternion;
using engine::Vector2;
namespace support = appweave::test_support;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 3600;
constexpr int kWarmFrames = 60;
constexpr appweave::SolveSwitches kAllSteps{true, true, true, true};

// One avatar: its source rig, its target rig and the host binding them.
struct Avatar {
  support::Gen2Rig source;
  support::Gen2Rig target;
  std::unique_ptr<SolverHost> host;
  Quaternion restUpper[2];
  Quaternion restFore[2];

  explicit Avatar(float x)
      : source(support::BuildGen2Rig({.origin = {x, 0.0f, -3.0f}})), target(support::BuildWideTargetRig({x, 0.0f, 0.0f})) {
    auto definition = appweave::SkeletonDefinitionA::FromBinding(*target.rig);
    definition->FromJsonOverwrite(support::ChainDefinition(target)->ToJson());
    for (int32_t which = 0; which < 3; ++which) definition->OptionsA().SetSetupSwitch(which, false);
    host = std::make_unique<SolverHost>();
    host->Setup(definition, target.rig);
    host->BindRig(std::make_shared<appweave::RigSource>(
        source.skeleton, source.rig, std::make_shared<appweave::BoneNameAliasTable>(*source.rig)));
    HostB().ApplySolverData(*appweave::SolverDataC2::CreateDefault());
    restUpper[0] = source.humanoid.Bone(SkeletonDefinition::LeftArm)->localRotation();
    restUpper[1] = source.humanoid.Bone(SkeletonDefinition::RightArm)->localRotation();
    restFore[0] = source.humanoid.Bone(SkeletonDefinition::LeftForeArm)->localRotation();
    restFore[1] = source.humanoid.Bone(SkeletonDefinition::RightForeArm)->localRotation();
  }
  SolverHostB& HostB() { return dynamic_cast<SolverHostB&>(*host->HostB()); }

  // The source's arms and the pair flags at frame (outside the timed solve).
  void Pose(int frame) {
    const float t = static_cast<float>(frame) * kDt;
    const float swing = 60.0f * std::sin(6.2831853f * t);
    const float lift = 40.0f * std::sin(12.566371f * t);
    const float bend = 45.0f + 40.0f * std::sin(6.2831853f * t);
    source.humanoid.Bone(SkeletonDefinition::LeftArm)->SetLocalRotation(Quaternion::Euler(0, swing, lift) * restUpper[0]);
    source.humanoid.Bone(SkeletonDefinition::RightArm)->SetLocalRotation(Quaternion::Euler(0, -swing, -lift) * restUpper[1]);
    source.humanoid.Bone(SkeletonDefinition::LeftForeArm)->SetLocalRotation(Quaternion::Euler(0, bend, 0) * restFore[0]);
    source.humanoid.Bone(SkeletonDefinition::RightForeArm)->SetLocalRotation(Quaternion::Euler(0, -bend, 0) * restFore[1]);
    static constexpr Vector2 kFlags[4] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    host->SetPairValue(kFlags[(frame / 20) % 4]);
  }
};

double Percentile99(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  const std::size_t at = std::min(samples.size() - 1, samples.size() * 99 / 100);
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

double Mean(const std::vector<double>& samples) {
  double sum = 0.0;
  for (const double s : samples) sum += s;
  return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

void BM_Solve(benchmark::State& state) {
  const int avatars = static_cast<int>(state.range(0));
  const bool pool = state.range(1) != 0;
  const int grain = static_cast<int>(state.range(2));
  engine::Scene::Clear();
  appweave::InstallPoseKinematics();
  appweave::InstallBodySolverGen1();
  appweave::InstallSolverGen2();
  appweave::InstallIkHelpersB();
  std::vector<std::unique_ptr<Avatar>> scene;
  std::vector<BodySolverB::PhaseTimes> phases(static_cast<std::size_t>(avatars));
  for (int i = 0; i < avatars; ++i) {
    scene.push_back(std::make_unique<Avatar>(3.0f * static_cast<float>(i)));
    if (!scene.back()->host->IsReady()) {
      state.SkipWithError("an avatar did not bind");
      return;
    }
    BodySolverB& solver = scene.back()->HostB().Solver();
    solver.SetParallelMode(pool ? engine::ParallelMode::Pool : engine::ParallelMode::Serial);
    solver.LimbPass().SetGrain(grain);
  }
  for (int frame = 0; frame < kWarmFrames; ++frame) {
    for (auto& avatar : scene) {
      avatar->Pose(frame);
      avatar->host->Solve(kAllSteps, nullptr, kDt, nullptr, std::nullopt);
    }
  }
  for (int i = 0; i < avatars; ++i) scene[static_cast<std::size_t>(i)]->HostB().Solver().SetPhaseTimes(&phases[static_cast<std::size_t>(i)]);

  std::vector<double> avatarTimes;
  std::vector<double> frameTimes;
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    avatarTimes.clear();
    frameTimes.clear();
    double total = 0.0;
    for (int frame = 0; frame < kFrames; ++frame) {
      double frameTime = 0.0;
      for (auto& avatar : scene) {
        avatar->Pose(kWarmFrames + frame);
        const test_support::AllocationScope scope;
        const auto start = std::chrono::steady_clock::now();
        avatar->host->Solve(kAllSteps, nullptr, kDt, nullptr, std::nullopt);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += scope.Count();
        avatarTimes.push_back(seconds);
        frameTime += seconds;
      }
      frameTimes.push_back(frameTime);
      total += frameTime;
      ++frames;
    }
    state.SetIterationTime(total);
  }
  for (auto& avatar : scene) avatar->HostB().Solver().SetPhaseTimes(nullptr);

  const double us = 1e6;
  state.counters["avatar_mean"] = Mean(avatarTimes) * us;
  state.counters["avatar_p99"] = Percentile99(avatarTimes) * us;
  state.counters["frame_mean"] = Mean(frameTimes) * us;
  state.counters["frame_p99"] = Percentile99(frameTimes) * us;
  BodySolverB::PhaseTimes sum;
  for (const auto& p : phases) {
    sum.capture += p.capture;
    sum.limbPass += p.limbPass;
    sum.limbSolver += p.limbSolver;
    sum.twistsAndLegs += p.twistsAndLegs;
    sum.writeBack += p.writeBack;
  }
  const double solves = static_cast<double>(frames) * avatars;
  state.counters["capture"] = sum.capture / solves * us;
  state.counters["limb_pass"] = sum.limbPass / solves * us;
  state.counters["limb_solver"] = sum.limbSolver / solves * us;
  state.counters["twists_legs"] = sum.twistsAndLegs / solves * us;
  state.counters["write_back"] = sum.writeBack / solves * us;
  state.counters["allocs_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  scene.clear();
  engine::Scene::Clear();
}

// Serial limb pass on 1, 4, 8 and 16 avatars; the pool at grains 1, 2, 4 and 8 on 1 and 8 avatars.
void SolveArgs(benchmark::internal::Benchmark* b) {
  for (const int avatars : {1, 4, 8, 16}) b->Args({avatars, 0, 1});
  for (const int avatars : {1, 8}) {
    for (const int grain : {1, 2, 4, 8}) b->Args({avatars, 1, grain});
  }
}
BENCHMARK(BM_Solve)
    ->ArgNames({"avatars", "pool", "grain"})
    ->Apply(SolveArgs)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
