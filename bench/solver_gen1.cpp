// The first-generation body solver per frame: Update with default solver data on 1, 4 and 8
// avatars, each solving a 55-bone source onto its own target of about 150 bones (the humanoid with
// twist and tip bones plus 80 face bones), with the sixteen limb records on the pool or serially;
// the limb pass alone in both modes; and a check that warm limb records allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/support/AllocationCounter.h"

namespace {

using appweave::PoseHierarchy;
using appweave::RigWorldPoseSnapshot;
using appweave::test_support::Gen1Rig;
using appweave::test_support::RiggedAvatar;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Drives first-generation solvers over a fixed cycle of random poses. Scene makes one source and
// target rig per avatar, prepares the poses up front and feeds them in through Update, whose flag
// chooses between the full solve and the limb part. The benchmarks vary the number of avatars and
// the parallel mode on that same input, so their times can be compared. The last one bypasses
// Update and calls the limb records itself, to count allocations around them alone.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kFaceBones = 80;
constexpr int kPoses = 16;

RiggedAvatar BigTarget(float x) {
  RiggedAvatar a{appweave::test_support::BuildHumanoid(
                     {.variant = appweave::test_support::HumanoidVariant::Extended70, .origin = {x, 0.0f, 0.0f}}),
                 {}};
  const auto head = a.humanoid.Bone(appweave::SkeletonDefinition::Head);
  // The face bones are attached before the rest pose is computed below, so that it includes them.
  for (int i = 0; i < kFaceBones; ++i) {
    const auto face = engine::GameObject::Create("face_" + std::to_string(i))->transform();
    face->SetParent(head, false);
    // Spreads the bones in eight rows of ten, 1 mm apart: bone 37 gets x = 0.007 and z = 0.003.
    face->SetLocalPosition({0.001f * static_cast<float>(i % 10), 0.05f, 0.001f * static_cast<float>(i / 10)});
  }
  a.rig = a.humanoid.avatar->AddComponent<appweave::RestPoseSolver>();
  a.rig->ComputeRestPose();
  return a;
}

struct Scene {
  std::vector<std::unique_ptr<Gen1Rig>> rigs;
  std::vector<RigWorldPoseSnapshot> poses;  // the frames' inputs, cycled
  RigWorldPoseSnapshot input;
  int frame = 0;

  explicit Scene(int avatars, engine::ParallelMode mode) {
    // Drops the objects of the previous run; the benchmark library may call a function several
    // times, and each call builds a new Scene.
    engine::Scene::Clear();
    appweave::test_support::InstallGen1Seams();
    for (int i = 0; i < avatars; ++i) {
      // Sources stand along z and targets along x, 3 units apart: the third pair is at z = -6 and
      // x = 6.
      rigs.push_back(std::make_unique<Gen1Rig>(appweave::test_support::MakeRiggedAvatar({.origin = {0, 0, -3.0f * i}}),
                                               BigTarget(3.0f * static_cast<float>(i))));
      rigs.back()->solver->SetParallelMode(mode);
    }
    // Copied by value from the first rig and used as the base for all avatars. The cast to a
    // reference throws if the capture is of another type.
    const RigWorldPoseSnapshot base = dynamic_cast<RigWorldPoseSnapshot&>(*rigs[0]->tables.CaptureWorldPose());
    // The fixed seed repeats the same poses in each run, so pool and serial timings solve the same
    // input.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f);
    for (int p = 0; p < kPoses; ++p) {
      RigWorldPoseSnapshot pose = base;
      // Starts at 1 so that the root keeps its place and direction. The other bones keep their
      // local position and get a new rotation of up to 20 degrees per axis.
      for (int b = 1; b < pose.BoneCount(); ++b) {
        const Matrix4x4 local = pose.LocalRef(b);
        pose.SetLocalMatrix(b, Matrix4x4::TRS(local.GetPosition(),
                                              Quaternion::Euler(angle(random), angle(random), angle(random)),
                                              Vector3::one));
      }
      // Only local matrices were changed above; the globals have to follow before the pose is
      // stored.
      pose.UpdateGlobalsFrom(0);
      poses.push_back(pose);
    }
    input = poses[0];
  }
  void Update(bool stagesAndRoot) {
    for (auto& rig : rigs) {
      // Copied afresh for each rig, because the solver receives a pointer it could write through.
      // frame advances once per Update, so all avatars solve the same pose in a step, and step 16
      // returns to pose 0.
      input.CopyFrom(poses[static_cast<size_t>(frame % kPoses)]);
      rig->solver->Update(stagesAndRoot, true, stagesAndRoot, stagesAndRoot, &input, kDt, nullptr);
    }
    ++frame;
  }
};

void PerAvatar(benchmark::State& state) {
  // Rate and invert together give time per avatar solved: 1000 iterations with 4 avatars in 2 s
  // come out as 2 / 4000 = 0.5 ms.
  state.counters["per_avatar"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Update(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), engine::ParallelMode::Pool);
  for (auto _ : state) scene.Update(true);
  PerAvatar(state);
}
BENCHMARK(BM_Update)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_UpdateSerialLimbs(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), engine::ParallelMode::Serial);
  for (auto _ : state) scene.Update(true);
  PerAvatar(state);
}
BENCHMARK(BM_UpdateSerialLimbs)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// The limb records alone (with the capture copy and the write-back): pool against serial.
void BM_LimbPass(benchmark::State& state) {
  // Argument 0 is the pool and 1 is serial, as the label set below shows.
  Scene scene(1, state.range(0) == 0 ? engine::ParallelMode::Pool : engine::ParallelMode::Serial);
  for (auto _ : state) scene.Update(false);
  state.SetLabel(state.range(0) == 0 ? "pool" : "serial");
}
BENCHMARK(BM_LimbPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Warm SolveLimb of every record allocates nothing (scratch lists keep their capacity).
void BM_WarmSolveLimbAllocatesNothing(benchmark::State& state) {
  Scene scene(1, engine::ParallelMode::Serial);
  // Frames 0 to 3 use poses 0 to 3, so pose 1, the one measured below, has already been solved
  // once.
  for (int f = 0; f < 4; ++f) scene.Update(true);
  Gen1Rig& rig = *scene.rigs[0];
  // A separate copy for the limb records to write to, leaving the solver's own working pose alone.
  PoseHierarchy work = rig.solver->WorkingPose();
  long long allocations = 0;
  for (auto _ : state) {
    // Done before the scope opens, so the copy is timed but its allocations are not counted.
    scene.input.CopyFrom(scene.poses[1]);
    const ::test_support::AllocationScope scope;
    for (const auto& config : rig.solver->LimbConfigs()) config->SolveLimb(scene.input, work);
    allocations += scope.Count();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("warm SolveLimb allocated");
}
// A fixed count of 100, since the result that matters is the allocation total and not a precise
// time.
BENCHMARK(BM_WarmSolveLimbAllocatesNothing)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
