// The IK rig per frame: SolveBody on the test humanoid for 1, 4 and 8 characters with |Scale| 0.1
// and every posture weight on, once with the hands resting beside the body and once with the
// right hand pressed into the chest of a bent spine (the clearance's full path: both field
// crossings and the Levenberg-Marquardt solve); and the static avatar pass.
//
// Counters: "character" is the time per character and frame; "allocs" the global operator new
// calls per frame once warm (must be 0); "lm_evals" the model evaluations of the
// Levenberg-Marquardt solve per clearance solve that ran it (each clearance solve evaluates the
// model once more before it).

#include <benchmark/benchmark.h>

#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/IkRig.h"
#include "app/ik/IkRigBuilder.h"
#include "platform/engine/core/Scene.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace {

using appweave::IkRig;
using appweave::SkeletonDefinition;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
namespace support = appweave::test_support;

constexpr float kStep = 1.0f / 60.0f;

enum class Pose { HandsOutside, HandInChest };

struct Character {
  support::IkRigFixture fixture;
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
};

std::vector<Character> MakeCharacters(int count, Pose pose) {
  std::vector<Character> characters;
  for (int i = 0; i < count; ++i) {
    Character c{support::BuildIkRigFixture(0.1f, {0.5f, 1.0f, 0.5f, 0.5f}, Vector3(2.0f * static_cast<float>(i), 0, 0)),
                {},
                {}};
    support::IkRigFixture& f = c.fixture;
    const Vector3 origin(2.0f * static_cast<float>(i), 0.0f, 0.0f);
    if (pose == Pose::HandInChest) {
      // A forward bend in the spine, so that the clearance maps through a bent spine model.
      f.rotations[SkeletonDefinition::Spine1] = Quaternion::Euler(8, 0, 0);
      f.rotations[SkeletonDefinition::Spine2] = Quaternion::Euler(8, 0, 0);
      // The right hand at the belly, where the pelvis shell widens the body and pushes it out.
      support::PoseHandAt(f, f.positions, f.rotations, false, Vector3(0.08f, 1.12f, 0.06f) + origin);
      support::PoseHandAt(f, f.positions, f.rotations, true, Vector3::Scale(support::kHandAtRest, {-1, 1, 1}) + origin);
    } else {
      support::PoseHandAt(f, f.positions, f.rotations, false, support::kHandAtRest + origin);
      support::PoseHandAt(f, f.positions, f.rotations, true, Vector3::Scale(support::kHandAtRest, {-1, 1, 1}) + origin);
    }
    c.positions = f.positions;
    c.rotations = f.rotations;
    characters.push_back(std::move(c));
  }
  return characters;
}

void Frame(std::vector<Character>& characters) {
  for (Character& c : characters) {
    c.positions = c.fixture.positions;
    c.rotations = c.fixture.rotations;
    c.fixture.rig->SolveBody(c.positions, c.rotations, c.fixture.pose->Bones(), kStep);
  }
}

void BM_SolveBody(benchmark::State& state, Pose pose) {
  const int count = static_cast<int>(state.range(0));
  std::vector<Character> characters = MakeCharacters(count, pose);
  for (int i = 0; i < 10; ++i) Frame(characters);

  long long lmSolves = 0;
  long long lmEvaluations = 0;
  const long long allocationsBefore = test_support::AllocationCount();
  for (auto _ : state) {
    Frame(characters);
    for (const Character& c : characters) {
      for (const appweave::ArmClearanceSolver* solver :
           {c.fixture.rig->Builder()->LeftClearance(), c.fixture.rig->Builder()->RightClearance()}) {
        if (solver->ModelEvaluations() > 0) {
          ++lmSolves;
          lmEvaluations += solver->ModelEvaluations();
        }
      }
    }
    benchmark::DoNotOptimize(characters.front().rotations.data());
  }
  const long long allocations = test_support::AllocationCount() - allocationsBefore;
  state.counters["character"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["lm_evals"] = lmSolves > 0 ? static_cast<double>(lmEvaluations) / static_cast<double>(lmSolves) : 0.0;
  engine::Scene::Clear();
}

void BM_SolveAvatar(benchmark::State& state) {
  const support::HumanoidFixture humanoid = support::BuildHumanoid();
  const std::vector<Matrix4x4> rest = support::RigRestLocals(humanoid);
  std::vector<Matrix4x4> out;
  IkRig::SolveAvatar(rest, out, 1.0f, 1.0f, 1.0f, 1.0f);
  const long long allocationsBefore = test_support::AllocationCount();
  for (auto _ : state) {
    IkRig::SolveAvatar(rest, out, 1.0f, 0.5f, 0.3f, 0.2f);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(test_support::AllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
  engine::Scene::Clear();
}

}  // namespace

BENCHMARK_CAPTURE(BM_SolveBody, hands_outside, Pose::HandsOutside)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SolveBody, hand_in_chest, Pose::HandInChest)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveAvatar)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
