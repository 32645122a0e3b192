// The solver helpers per frame, on the 55-bone test humanoid:
// - the hand pose fit, SolveAll on both hands (ten chains) at Iterations 2 and 20, over a cycle of
//   64 tracked hand poses whose joints run past their limits (so most chains are fitted);
// - the torso-relative hand placement of one hand (HandPlacement::SolveChains) near the chest, at
//   the shoulder and far out;
// - the second generation's root stage (PlaceRoot and ApplyLift) and the spline trunk solve.
//
// Counters: "character" is the time per character and frame; "allocs_100" the global operator new
// calls over 100 warm frames counted before timing, "allocs" those per timed frame (both must be
// 0); "fitted" the share of thumb chains (each side's last) whose guesses were not already within
// tolerance, "iterations" the mean iterations of those.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/ChainGeometryMath.h"
#include "app/ik/ChainGeometrySolverHost.h"
#include "app/ik/HandPlacement.h"
#include "app/ik/RootStageB.h"
#include "app/ik/SplineChainSolverB.h"
#include "tests/app/ik/Gen2HelperTestSupport.h"
#include "tests/app/ik/HandFitTestSupport.h"
#include "tests/app/ik/PlacementTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace {

using appweave::ChainGeometryMath;
using appweave::ChainGeometryParams;
using appweave::ChainGeometrySolverHost;
using appweave::HandChainModel;
using engine::Quaternion;
using engine::Vector3;
namespace support = appweave::test_support;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kPoseCycle = 64;

// Tracked hands: every finger joint bent at random, often past its limit, with some spread and
// twist at the root; the thumb turned at random.
std::vector<std::vector<Quaternion>> TrackedHands(const HandChainModel& model) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> flex(-60.0f, 130.0f);
  std::uniform_real_distribution<float> small(-35.0f, 35.0f);
  std::vector<std::vector<Quaternion>> poses;
  for (int p = 0; p < kPoseCycle; ++p) {
    std::vector<Quaternion> pose(appweave::SkeletonDefinition::Count, Quaternion::identity);
    for (const bool right : {false, true}) {
      const float sign = right ? -1.0f : 1.0f;
      const auto& roots = model.GetFingerRoots(right);
      const auto& children = model.GetFingerChildren(right);
      for (size_t i = 0; i < roots.size(); ++i) {
        const auto& s = model.GetFingerShape(roots[i]);
        pose[roots[i]] =
            ChainGeometryMath::ComposeRoot(s.RootRest, s.RootDirection, s.RootAxis, sign * flex(random), small(random),
                                           small(random));
        pose[children[2 * i]] = s.MiddleRest * ChainGeometryMath::AngleAxis(s.MiddleAxis, sign * flex(random));
        pose[children[2 * i + 1]] = s.DistalRest * ChainGeometryMath::AngleAxis(s.DistalAxis, sign * flex(random));
      }
      for (const int32_t bone : model.GetThumbRoots(right)) pose[bone] = Quaternion::Euler(small(random), small(random), small(random));
      for (const int32_t bone : model.GetThumbChildren(right)) pose[bone] = Quaternion::Euler(0, 0, flex(random));
    }
    poses.push_back(std::move(pose));
  }
  return poses;
}

struct HandFitFrame {
  HandFitFrame(const HandChainModel& m, ChainGeometrySolverHost& h, ChainGeometryParams p)
      : model(m), host(h), params(p) {}

  const HandChainModel& model;
  ChainGeometrySolverHost& host;
  const ChainGeometryParams params;
  std::vector<Quaternion> output = std::vector<Quaternion>(appweave::SkeletonDefinition::Count);
  std::vector<int32_t> changed;
  long long chains = 0;
  long long fitted = 0;
  long long iterations = 0;

  void Run(const std::vector<Quaternion>& input) {
    changed.clear();
    for (const int side : {0, 1}) {
      host.SolveAll(model, side, input, params, output, changed);
      // The host reports its last chain (the thumb); count it as a sample of the fits.
      ++chains;
      if (!host.Solver().ConvergedAtStart && host.Solver().IterationCount > 0) {
        ++fitted;
        iterations += host.Solver().IterationCount;
      }
    }
  }
};

void BM_HandFit(benchmark::State& state) {
  const HandChainModel model = support::BuildHumanoidHandModel();
  const auto poses = TrackedHands(model);
  ChainGeometrySolverHost host;
  HandFitFrame frame(model, host, ChainGeometryParams::Default.WithIterations(static_cast<float>(state.range(0))));
  frame.changed.reserve(30);
  for (int i = 0; i < 10; ++i) frame.Run(poses[static_cast<size_t>(i % kPoseCycle)]);
  const test_support::AllocationScope hundred;
  for (int i = 0; i < 100; ++i) frame.Run(poses[static_cast<size_t>(i % kPoseCycle)]);
  const long long allocations100 = hundred.Count();
  frame.chains = frame.fitted = frame.iterations = 0;

  size_t next = 0;
  for (auto _ : state) {
    frame.Run(poses[next]);
    next = (next + 1) % kPoseCycle;
    benchmark::DoNotOptimize(frame.output.data());
  }
  state.counters["character"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
  state.counters["allocs_100"] = static_cast<double>(allocations100);
  state.counters["fitted"] = frame.chains > 0 ? static_cast<double>(frame.fitted) / static_cast<double>(frame.chains) : 0.0;
  state.counters["iterations"] =
      frame.fitted > 0 ? static_cast<double>(frame.iterations) / static_cast<double>(frame.fitted) : 0.0;
}

void BM_HandPlacement(benchmark::State& state) {
  const support::TestBody source = support::HumanoidBody();
  const support::TestBody target = support::HumanoidBody(0.9f);
  const appweave::StageLimbVolumes record(*source.volume, *target.volume);
  appweave::HandPlacementInput input = support::RightArmInput();
  input.TargetLimbRoot = input.TargetLimbRoot * 0.9f;
  input.TargetArmLength *= 0.9f;
  input.ReachWeight = 0.5f;
  input.ReachTarget = input.TargetLimbRoot + Vector3(0.2f, -0.3f, 0.2f);
  const Vector3 hands[3] = {{0.05f, 1.3f, 0.16f}, {0.25f, 1.5f, 0.05f}, {0.6f, 1.2f, 0.3f}};
  const test_support::AllocationScope hundred;
  for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(appweave::HandPlacement::SolveChains(record, hands[i % 3], input));
  const long long allocations100 = hundred.Count();
  size_t next = 0;
  for (auto _ : state) {
    const appweave::HandPlacementResult r = appweave::HandPlacement::SolveChains(record, hands[next], input);
    benchmark::DoNotOptimize(r.BlendedPoint);
    next = (next + 1) % 3;
  }
  state.counters["allocs_100"] = static_cast<double>(allocations100);
}

void BM_RootStage(benchmark::State& state) {
  const auto source = support::HumanoidProfileB();
  const auto target = support::HumanoidProfileB(0.85f);
  appweave::RootStageB stage;
  std::vector<appweave::RigValidationIssueB> issues;
  stage.Setup(*source, *target, issues);
  appweave::PoseHierarchy input = source->RestCopy();
  appweave::PoseHierarchy work = target->RestCopy();
  float phase = 0.0f;
  const test_support::AllocationScope timed;
  for (auto _ : state) {
    phase += kStep;
    input.SetLocalMatrix(1, engine::Matrix4x4::TRS({0.1f * std::sin(phase), 1.0f + 0.05f * std::cos(phase), 0.0f},
                                                   Quaternion::Euler(0.0f, 20.0f * phase, 0.0f), Vector3::one));
    input.UpdateGlobalsFrom(1);
    stage.PlaceRoot(input, work);
    stage.ApplyLift(input, work, kStep, 0.02f * (1.0f + std::sin(phase)));
    benchmark::DoNotOptimize(work.GlobalRef(54));
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(timed.Count()), benchmark::Counter::kAvgIterations);
}

void BM_SplineChain(benchmark::State& state) {
  const auto profile = support::HumanoidProfileB();
  appweave::SplineChainSolverB solver;
  solver.Build(*profile);
  solver.ApplySettings(appweave::SolverDataC2Scalar{});
  appweave::PoseHierarchy pose = profile->RestCopy();
  float phase = 0.0f;
  solver.Solve(pose, {0.0f, 1.38f, 0.05f}, Quaternion::identity, Vector3::zero, Vector3::zero);
  const test_support::AllocationScope timed;
  for (auto _ : state) {
    phase += kStep;
    pose.CopyFrom(*profile->RestPose());
    solver.Solve(pose, {0.05f * std::sin(phase), 1.37f, 0.06f * std::cos(phase)}, Quaternion::Euler(10.0f * std::sin(phase), 0, 0),
                 {0.02f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f});
    benchmark::DoNotOptimize(pose.GlobalRef(8));
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(timed.Count()), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_HandFit)->ArgName("iterations")->Arg(2)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandPlacement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplineChain)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
