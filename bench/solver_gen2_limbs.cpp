// The second-generation per-limb pass (16 limb records, one pool task each) from the 55-bone
// test humanoid as source onto the 150-bone test target (roll bones in every limb, face and cloth
// leaves), with default solver data (finger frame re-solve and curl on):
// - BM_LimbPass/serial and /pool: one avatar's pass per iteration (budget: 0.1 ms per avatar on
//   one core, serial);
// - BM_LimbPassWarning: the same with one finger record that cannot be solved, which logs its
//   warning from its pool task every pass (the log's sink counts them; "warnings" per pass must
//   be 1);
// - BM_Capture: the source rig's world-pose capture (54 bones) into a reused snapshot, and into a
//   new one.
// Counters: "allocs" is the global operator new calls per iteration once warm (an error unless 0
// for the passes and the reused capture).

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "app/solver_gen2/LimbPassB.h"
#include "platform/engine/base/Debug.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace {

using appweave::LimbConfigB;
using appweave::LimbPassB;
using appweave::PoseHierarchy;
using engine::ParallelMode;
namespace support = appweave::test_support;

// One avatar: the source rig bound as tables profile, the target rig as plain profile, the 16
// records and a set of source poses to cycle through.
struct Avatar {
  support::Gen2Rig source;
  support::Gen2Rig target;
  support::BoundProfiles profiles;
  std::vector<LimbConfigB> records;
  std::vector<PoseHierarchy> poses;

  explicit Avatar(bool skippedFinger) : source(support::BuildGen2Rig()), target(support::BuildWideTargetRig({2, 0, 0})) {
    profiles.aliases = std::make_shared<appweave::BoneNameAliasTable>(*source.rig);
    profiles.tables->Bind(source.skeleton, source.rig, profiles.aliases);
    auto definition = support::ChainDefinition(target);
    if (skippedFinger) {
      // A middle-finger entry of hand B whose keypoint has no place on the source chain.
      const auto slot = definition->GetJointSlot(appweave::JointType::FingerB3);
      auto entries = std::vector<appweave::JointMapEntry>(slot->Entries().begin(), slot->Entries().end());
      entries.back().keypoint = 0;
      slot->AssignEntries(entries);
    }
    profiles.plain->Bind(profiles.tables.get(), definition, target.rig);
    records = support::BuildRecords(*profiles.tables, *profiles.plain, *appweave::SolverDataC2::CreateDefault());
    for (uint32_t i = 0; i < 64; ++i) poses.push_back(support::RandomPose(*profiles.tables->RestPose(), i, 40.0f));
  }
};

void ReportAllocations(benchmark::State& state, long long allocations) {
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  if (allocations != 0) state.SkipWithError("a warm pass allocated");
}

void RunPasses(benchmark::State& state, bool skippedFinger) {
  Avatar avatar(skippedFinger);
  const LimbPassB pass(state.range(0) == 0 ? ParallelMode::Serial : ParallelMode::Pool);
  PoseHierarchy input(avatar.poses[0]);
  PoseHierarchy work(*avatar.profiles.plain->RestPose());
  std::atomic<long long> warnings{0};
  const auto previous = engine::Debug::SetSink([&](engine::LogType, std::string_view) { ++warnings; });
  for (int warm = 0; warm < 8; ++warm) pass.Run(avatar.records, input, work);
  warnings = 0;
  long long allocations = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    input.CopyFrom(avatar.poses[next]);
    work.CopyFrom(*avatar.profiles.plain->RestPose());
    next = (next + 1) % avatar.poses.size();
    const test_support::AllocationScope scope;
    pass.Run(avatar.records, input, work);
    allocations += scope.Count();
    benchmark::DoNotOptimize(work.LocalRef(work.BoneCount() - 1));
  }
  engine::Debug::SetSink(previous);
  state.counters["warnings"] = benchmark::Counter(static_cast<double>(warnings.load()), benchmark::Counter::kAvgIterations);
  ReportAllocations(state, allocations);
}

void BM_LimbPass(benchmark::State& state) { RunPasses(state, false); }
BENCHMARK(BM_LimbPass)->ArgName("pool")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LimbPassWarning(benchmark::State& state) { RunPasses(state, true); }
BENCHMARK(BM_LimbPassWarning)->ArgName("pool")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Capture(benchmark::State& state) {
  Avatar avatar(false);
  const bool reuse = state.range(0) != 0;
  appweave::RigWorldPoseSnapshot snapshot;
  avatar.profiles.tables->CaptureWorldPose(snapshot);
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    if (reuse) {
      avatar.profiles.tables->CaptureWorldPose(snapshot);
      benchmark::DoNotOptimize(snapshot.GlobalRef(0));
    } else {
      benchmark::DoNotOptimize(avatar.profiles.tables->CaptureWorldPose());
    }
    allocations += scope.Count();
  }
  state.counters["bones"] = static_cast<double>(snapshot.BoneCount());
  if (reuse) {
    ReportAllocations(state, allocations);
  } else {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK(BM_Capture)->ArgName("reuse")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
