#include "app/solver_gen2/LimbPassB.h"

#include <algorithm>

namespace appweave {

void LimbPassB::Run(std::span<LimbConfigB> records, PoseHierarchy& inputPose, PoseHierarchy& workPose) const {
  // Each task solves grain_ consecutive records; every record writes only its own chain's bones
  // of the two shared poses, so the tasks need no lock.
  const auto count = static_cast<int>(records.size());
  const int tasks = (count + grain_ - 1) / grain_;
  engine::ParallelFor(
      tasks,
      [&](int task) {
        const int end = std::min(count, (task + 1) * grain_);
        for (int i = task * grain_; i < end; ++i) records[static_cast<std::size_t>(i)].SolveLimb(inputPose, workPose);
      },
      mode_);
}

void LimbPassB::BuildRecords(const RigProfileTablesB& source, const RigProfilePlainB& target,
                             std::vector<LimbConfigB>& records) {
  records.clear();
  records.reserve(kLimbOrder.size());
  for (const int32_t type : kLimbOrder) {
    records.emplace_back(type);
    records.back().BuildChains(source, target);
  }
}

}  // namespace appweave
