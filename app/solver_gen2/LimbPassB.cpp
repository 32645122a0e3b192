#include "app/solver_gen2/LimbPassB.h"

namespace appweave {

void LimbPassB::Run(std::span<LimbConfigB> records, PoseHierarchy& inputPose, PoseHierarchy& workPose) const {
  // One task per record: each writes only its own chain's bones of the two shared poses.
  engine::ParallelFor(
      static_cast<int>(records.size()),
      [&](int i) { records[static_cast<std::size_t>(i)].SolveLimb(inputPose, workPose); }, mode_);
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
