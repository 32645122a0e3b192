// `LimbPassB`: the driver of the per-limb pass of the second-generation body solver. It runs
// LimbConfigB::SolveLimb of every record against one input pose and one working pose, one pool
// task per record (ParallelFor), and returns when all have finished; the caller then recomputes
// the working pose's globals and goes on with its sequential steps.
//
// The records' chains are disjoint, so the tasks share the two poses without a lock (see
// LimbConfigB::SolveLimb). The pass allocates nothing: records keep their scratch lists and clear
// them. The first exception of a task reaches the caller once the running tasks have finished.
// Serial mode runs the records in order on the caller's thread with bit-identical results.
//
// Run and BuildRecords on the solver's thread (the engine's main thread); never two passes over
// the same records at once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/pose/PoseHierarchy.h"
#include "app/solver_gen2/LimbConfigB.h"
#include "platform/parallel/ParallelFor.h"

namespace appweave {

class RigProfilePlainB;
class RigProfileTablesB;

class LimbPassB {
 public:
  // The records' joint types in pass order: trunk, head, the main limbs 1, 2, 4, 5, then the
  // fingers 7 ... 16. Every type 1-16 once.
  static constexpr std::array<int32_t, 16> kLimbOrder = {3, 6, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

  explicit LimbPassB(engine::ParallelMode mode = engine::ParallelMode::Pool) : mode_(mode) {}

  engine::ParallelMode Mode() const { return mode_; }
  void SetMode(engine::ParallelMode mode) { mode_ = mode; }
  // Records per pool task (consecutive in pass order); at least 1. The default 1 was chosen by the
  // solver benchmark: a record's solve is long enough to pay for its own task.
  int Grain() const { return grain_; }
  void SetGrain(int grain) { grain_ = grain < 1 ? 1 : grain; }

  // records[i].SolveLimb(inputPose, workPose) for every record; inputPose is indexed like the
  // records' source profile, workPose like their target profile.
  void Run(std::span<LimbConfigB> records, PoseHierarchy& inputPose, PoseHierarchy& workPose) const;

  // One new record per type of kLimbOrder, each built from the two bound profiles (records
  // replaced); solver data still to be applied.
  static void BuildRecords(const RigProfileTablesB& source, const RigProfilePlainB& target,
                           std::vector<LimbConfigB>& records);

 private:
  engine::ParallelMode mode_;
  int grain_ = 1;
};

}  // namespace appweave
