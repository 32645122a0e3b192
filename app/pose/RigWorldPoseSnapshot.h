#pragma once
// RigWorldPoseSnapshot: a PoseHierarchy captured from a rig, with an optional pair of flags that
// the rig binding attaches (read as the floor-contact flags of the side-A and side-B ankles).

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/pose/PoseHierarchy.h"

namespace appweave {

class RigWorldPoseSnapshot : public PoseHierarchy, public IRigWorldPoseSnapshot {
 public:
  using Flags = std::array<bool, 2>;

  RigWorldPoseSnapshot() = default;
  // From a tree's parts (the PoseHierarchy constructor, recompute included), then the flags.
  RigWorldPoseSnapshot(std::vector<int> parents, std::shared_ptr<const ChildTable> children,
                       std::vector<engine::Matrix4x4> locals, std::optional<Flags> flags)
      : PoseHierarchy(std::move(parents), std::move(children), std::move(locals)), flags_(flags) {}
  // A copy of source's pose with both flags false; a source snapshot's flags are not copied.
  explicit RigWorldPoseSnapshot(const PoseHierarchy& source)
      : PoseHierarchy(source), flags_(Flags{false, false}) {}

  const std::optional<Flags>& PoseFlags() const final { return flags_; }
  void SetPoseFlags(std::optional<Flags> flags) final { flags_ = flags; }

 private:
  std::optional<Flags> flags_;
};

}  // namespace appweave
