#pragma once
// IChainProfileView: the small view of a rig profile that the root aligner, the limb plane pass
// and the trunk curve solver read: the bound rest pose, the root bone, each bone's parent and each
// joint slot's bones with its chain start and end positions. Both solver generations describe their
// profiles through it, so these three steps serve either. RigProfileChainView adapts a
// first-generation profile. Read-only; main thread.

#include <cstdint>
#include <span>

#include "app/avatar/RigProfileBase.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/ProfileRestPose.h"

namespace appweave {

class IChainProfileView {
 public:
  virtual ~IChainProfileView() = default;
  virtual const PoseHierarchy& RestPose() const = 0;
  // The root (trunk root) bone; -1 when the rig has none.
  virtual int32_t RootBone() const = 0;
  // -1 for a root.
  virtual int32_t ParentOf(int32_t bone) const = 0;
  // The profile bone indices of joint type 1-16's slot, chain order (empty for other types).
  virtual std::span<const int32_t> SlotBones(int32_t jointType) const = 0;
  // Positions in SlotBones of the chain start (kind 2) and chain end (kind 3) entries; -1 when none.
  virtual int32_t SlotChainStart(int32_t jointType) const = 0;
  virtual int32_t SlotChainEnd(int32_t jointType) const = 0;
};

class RigProfileChainView final : public IChainProfileView {
 public:
  // The profile must outlive the view.
  explicit RigProfileChainView(const RigProfileBase& profile) : profile_(profile) {}
  const PoseHierarchy& RestPose() const override { return ProfileRestPose(profile_); }
  int32_t RootBone() const override { return profile_.TrunkRootBone(); }
  int32_t ParentOf(int32_t bone) const override {
    return bone < 0 ? -1 : profile_.ParentIndices().at(static_cast<size_t>(bone));
  }
  std::span<const int32_t> SlotBones(int32_t jointType) const override {
    const auto slot = profile_.GetJointSlot(jointType);
    return slot ? slot->BoneIndices() : std::span<const int32_t>();
  }
  int32_t SlotChainStart(int32_t jointType) const override {
    const auto slot = profile_.GetJointSlot(jointType);
    return slot ? slot->ChainStartIndex() : -1;
  }
  int32_t SlotChainEnd(int32_t jointType) const override {
    const auto slot = profile_.GetJointSlot(jointType);
    return slot ? slot->ChainEndIndex() : -1;
  }
  const RigProfileBase& Profile() const { return profile_; }

 private:
  const RigProfileBase& profile_;
};

}  // namespace appweave
