/*
 * Builds a flat bone list from a transform tree and uses it to show another skeleton's pose or a
 * new set of bone offsets. Init fills the list and captures the rest offsets, and the length
 * ratios later divide by those offsets. CopyPoseFrom matches bones by index, so source and rig
 * must list the same bones in the same order. ApplyBoneOffsets moves the bones first and then
 * rescales the visuals, whose scales come from current length against rest length.
 */
#include "app/avatar/SkeletonRig.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/TransformTreeWalk.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/ObjectRemap.h"

namespace appweave {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// Rest offsets shorter than this are taken as a bone at its parent's origin (metres).
constexpr float kMinRestLength = 1e-6f;

}  // namespace

// The pointer leads into the owner's bone list and goes stale when Init refills that list.
const BoneRecord* BoneRecord::Parent() const {
  if (parentIndex_ < 0) return nullptr;
  return &owner_->Bones()[static_cast<size_t>(parentIndex_)];
}

const BoneRecord* BoneRecord::GetChild(int32_t k) const {
  if (k < 0 || static_cast<size_t>(k) >= children_.size()) return nullptr;
  return &owner_->Bones()[static_cast<size_t>(children_[static_cast<size_t>(k)])];
}

// Copied records still name the source rig as owner, so Parent and GetChild would read the
// source's list without the loop below. The transforms stay those of the source until
// RemapReferences runs.
SkeletonRig::SkeletonRig(const SkeletonRig& other)
    : engine::Component(other), bones_(other.bones_), restOffsets_(other.restOffsets_) {
  for (BoneRecord& bone : bones_) bone.owner_ = this;
}

void SkeletonRig::RemapReferences(const engine::ObjectRemap& remap) {
  for (BoneRecord& bone : bones_) bone.transform_ = remap(bone.transform_);
}

const BoneRecord& SkeletonRig::BoneAt(int32_t bone) const {
  if (bone < 0 || static_cast<size_t>(bone) >= bones_.size()) {
    throw IndexError("skeleton rig: bone " + std::to_string(bone) + " is outside its " +
                     std::to_string(bones_.size()) + " bones");
  }
  return bones_[static_cast<size_t>(bone)];
}

void SkeletonRig::Init(std::optional<std::span<const Ref<Transform>>> filter) {
  std::unordered_set<const Transform*> live;
  if (filter) live = TransformTreeWalk::LiveSet(*filter);
  // A null set means no filter. A filter without live members still passes its empty set, so
  // nothing is recorded.
  const auto recorded = TransformTreeWalk::Record(*transform(), filter ? &live : nullptr);
  bones_.clear();
  bones_.reserve(recorded.transforms.size());
  for (size_t i = 0; i < recorded.transforms.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    bones_.emplace_back(this, TransformTreeWalk::RefOf(recorded.transforms[i]), index, recorded.parents[i]);
    // The parent's record already exists here because the walk lists parents before children.
    // Child indices therefore also end up in ascending order.
    if (recorded.parents[i] >= 0) bones_[static_cast<size_t>(recorded.parents[i])].children_.push_back(index);
  }
  CaptureRestOffsets();
}

// The order of the bones comes from the walk over this rig's own tree, not from the order of the
// names. A name without a match adds no bone, so the list gets shorter and later indices move
// down.
void SkeletonRig::BindByNames(const SkeletonRig& other) {
  std::vector<Ref<Transform>> found;
  found.reserve(other.bones_.size());
  for (const BoneRecord& bone : other.bones_) found.push_back(FindTransformByName(bone.Name()));
  Init(std::span<const Ref<Transform>>(found));
}

Ref<Transform> SkeletonRig::FindTransformByName(std::string_view name) const {
  return TransformTreeWalk::FindByNameOrLog(*transform(), name);
}

Ref<Transform> SkeletonRig::FindChildByName(const Ref<Transform>& root, std::string_view name) {
  return TransformUtil::FindDescendant(root, name);
}

Ref<Transform> SkeletonRig::CreateCopy() const {
  std::vector<Ref<Transform>> transforms;
  std::vector<int32_t> parents;
  for (const BoneRecord& bone : bones_) {
    transforms.push_back(bone.transform_);
    parents.push_back(bone.parentIndex_);
  }
  // The bone copies share a new parent object, which is reached through the first copy; a rig
  // without bones gives an empty reference.
  const auto made = TransformTreeWalk::BareCopy(name() + std::string(TransformTreeWalk::kCopySuffix), transforms, parents);
  if (made.empty()) return {};
  return made.front()->parent();
}

// Whatever local positions the bones have at this moment become length ratio 1, so run it before
// the bones are moved.
void SkeletonRig::CaptureRestOffsets() {
  restOffsets_.clear();
  restOffsets_.reserve(bones_.size());
  for (const BoneRecord& bone : bones_) restOffsets_.push_back(bone.transform_->localPosition());
}

void SkeletonRig::CopyPoseFrom(const Ref<SkeletonPose>& source, bool copyPositions) {
  if (!source || bones_.empty()) return;
  const std::span<const BoneHandle> from = source->Bones();
  if (from.empty()) return;
  const Ref<Transform>& root = bones_[0].transform_;
  root->SetLocalPositionAndRotation(from[0].GetLocalPosition(), from[0].GetLocalRotation());
  // With s = 2, a source offset of 0.4 is written as 0.2, which the root's scale brings back to
  // 0.4. Bone 0's own position is not divided, as its own scale does not act on it.
  float s = root->localScale().y;
  // A collapsed or broken root scale would turn every copied offset into inf or NaN; unit scale
  // keeps the pose usable.
  if (s == 0.0f || !std::isfinite(s)) s = 1.0f;
  const size_t count = std::min(from.size(), bones_.size());
  for (size_t i = 1; i < count; ++i) {
    const Ref<Transform>& t = bones_[i].transform_;
    if (i == 1 || copyPositions) t->SetLocalPosition(from[i].GetLocalPosition() / s);
    t->SetLocalRotation(from[i].GetLocalRotation());
  }
}

void SkeletonRig::ApplyBoneOffsets(std::span<const Vector3> offsets) {
  // Missing rest offsets must be captured before the loop below overwrites the local positions.
  if (restOffsets_.size() != bones_.size()) CaptureRestOffsets();
  // Checked before the first write, so a short array leaves every bone where it was; surplus
  // entries are ignored.
  if (offsets.size() < bones_.size()) {
    throw IndexError("bone offsets: " + std::to_string(offsets.size()) + " for " + std::to_string(bones_.size()) +
                     " bones");
  }
  for (size_t i = 0; i < bones_.size(); ++i) {
    const bool finger = SkeletonDefinition::IsFinger(static_cast<int32_t>(i));
    bones_[i].transform_->SetLocalPosition(finger ? restOffsets_[i] : offsets[i]);
  }
  // Has to follow the loop, since the ratios read the new local positions.
  ApplyVisualScales();
}

void SkeletonRig::ApplyVisualScales() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    const Ref<Transform>& t = bones_[i].transform_;
    const std::string visualName = t->name() + std::string(kVisualSuffix);
    for (Transform* child : t->childPointers()) {
      // The first direct child with the name is scaled; a bone without such a child is skipped.
      if (child->name() == visualName) {
        child->SetLocalScale(VisualScale(static_cast<int32_t>(i)));
        break;
      }
    }
  }
}

// A rest length of 0.25 and a current length of 0.3 give 1.2. A bone index outside the rest
// offsets throws from at().
float SkeletonRig::BoneLengthRatio(int32_t bone) const {
  const float rest = restOffsets_.at(static_cast<size_t>(bone)).magnitude();
  if (rest < kMinRestLength) return 1.0f;
  return BoneAt(bone).transform_->localPosition().magnitude() / rest;
}

// Summing before dividing lets long bones weigh more: rest lengths 0.1 and 0.3 with current
// lengths 0.2 and 0.3 give 0.5 / 0.4 = 1.25, not the mean 1.5 of the two ratios.
float SkeletonRig::ChainLengthRatio(int32_t upper, int32_t lower) const {
  float current = 0.0f;
  float rest = 0.0f;
  for (int32_t c = lower;; c = BoneAt(c).parentIndex_) {
    // Tested before BoneAt, so a walk that passes the root ends in this error rather than an
    // IndexError.
    if (c < 0) throw InvalidOperationError("skeleton rig: the upper bone is not an ancestor of the lower one");
    current += BoneAt(c).transform_->localPosition().magnitude();
    rest += restOffsets_.at(static_cast<size_t>(c)).magnitude();
    if (c == upper) break;
  }
  return rest < kMinRestLength ? 1.0f : current / rest;
}

Vector3 SkeletonRig::VisualScale(int32_t bone) const {
  using S = SkeletonDefinition;
  // Width follows the left side's bone and height the spine, while depth stays at 1.
  if (bone == S::Hips) return {BoneLengthRatio(S::LeftUpLeg), BoneLengthRatio(S::Spine), 1.0f};
  if (bone == S::Spine3) return {BoneLengthRatio(S::LeftArm), BoneLengthRatio(S::LeftShoulder), 1.0f};
  if (bone == S::Head || bone == S::Neck1) {
    const float c = ChainLengthRatio(S::Spine, S::Head);
    return bone == S::Head ? Vector3(c, c, c) : Vector3(c, BoneLengthRatio(S::Head), c);
  }
  const BoneRecord& record = BoneAt(bone);
  // A bone that branches has no single child to measure its length by, so its visual keeps unit
  // scale.
  if (record.children_.size() >= 2) return Vector3::one;
  // A bone's local position is its distance from its parent, so the length of a bone shows in its
  // child's offset. An end bone falls back on its own offset.
  const float r = BoneLengthRatio(record.children_.size() == 1 ? record.children_[0] : bone);
  return {r, r, r};
}

}  // namespace appweave
