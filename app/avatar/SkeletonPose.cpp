/*
 * Keeps an indexed list of bone handles over a transform tree and reads, writes and resets the
 * pose through it. Each set-up method ends in Init, which walks the tree, records the bones with
 * their parent indices and stores their local positions as rest offsets. The rest snapshot is
 * separate state: Setup, CaptureRest and SetBoneOffsetsAndCaptureRest take it, and ResetToRestPose
 * and the arms-down poses start from it. Matrices, offsets and names are all parallel to the bone
 * list, so a new set-up changes what their indices mean.
 */
#include "app/avatar/SkeletonPose.h"

#include <utility>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/TransformTreeWalk.h"
#include "app/foundation/Errors.h"
#include "app/foundation/CommonExtensionsGeneric.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/math/NumberText.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

// The bone at a skeleton index; a component set up on a shorter bone list is a caller error,
// reported as IndexError rather than read out of range.
BoneHandle& StandardBone(std::vector<BoneHandle>& bones, int32_t bone) {
  // A component with 20 bones that is asked for LeftArm (29) throws here, with both numbers in the
  // message.
  if (bone < 0 || static_cast<size_t>(bone) >= bones.size()) {
    throw IndexError("skeleton bone " + std::to_string(bone) + " is outside the component's " +
                     std::to_string(bones.size()) + " bones");
  }
  return bones[static_cast<size_t>(bone)];
}

}  // namespace

// ---- SkeletonPose: copies -----------------------------------------------------------------------

SkeletonPose::SkeletonPose(const SkeletonPose& other)
    : engine::Component(other),
      ikRig_(other.ikRig_),
      bones_(other.bones_),
      boneNames_(other.boneNames_),
      restSnapshot_(other.restSnapshot_),
      hasRestSnapshot_(other.hasRestSnapshot_),
      root_(other.root_),
      restOffsets_(other.restOffsets_),
      switches_(other.switches_) {
  // The copied handles still name the source component as their owner. Their transforms also
  // remain the source's until RemapReferences replaces them.
  for (BoneHandle& bone : bones_) bone.owner_ = this;
}

void SkeletonPose::RemapReferences(const engine::ObjectRemap& remap) {
  // Only the transform references need translating: parents and children are stored as indices
  // into bones_, which mean the same in the copy.
  for (BoneHandle& bone : bones_) bone.transform_ = remap(bone.transform_);
  root_ = remap(root_);
}

// ---- set-up -------------------------------------------------------------------------------------

void SkeletonPose::RecordBones(const std::vector<Transform*>& recorded, const std::vector<int32_t>& parents) {
  bones_.clear();
  bones_.reserve(recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    bones_.emplace_back(this, TransformTreeWalk::RefOf(recorded[i]), index, parents[i]);
    // Relies on parents coming before their children, because the parent's handle must already be
    // in bones_; -1 marks a bone without a parent. Children end up in ascending order: in the
    // standard hierarchy bone 5 collects 6, 9 and 28.
    if (parents[i] >= 0) bones_[static_cast<size_t>(parents[i])].children_.push_back(index);
  }
}

void SkeletonPose::Init(std::optional<std::span<const Ref<Transform>>> filter) {
  bones_.clear();
  std::unordered_set<const Transform*> live;
  // The filter becomes an unordered set, so its order and duplicates are lost and bone indices
  // follow the tree walk instead. An empty filter still hands Record a set, whereas no filter
  // hands it null.
  if (filter) live = TransformTreeWalk::LiveSet(*filter);
  const auto recorded = TransformTreeWalk::Record(*transform(), filter ? &live : nullptr);
  RecordBones(recorded.transforms, recorded.parents);
  // Has to follow RecordBones, since it reads the local positions of the new handles. The rest
  // snapshot is not retaken here.
  CaptureRestOffsets();
}

void SkeletonPose::InitAll() {
  const auto all = TransformTreeWalk::ActiveTransforms(*transform());
  Init(std::span<const Ref<Transform>>(all));
}

void SkeletonPose::InitByNames(std::span<const std::string> names) {
  const auto found = FindTransformsByNames(names);
  Init(std::span<const Ref<Transform>>(found));
}

void SkeletonPose::InitFromOther(SkeletonPose& other) {
  // Bones are matched by name and not by index, so the two components need not share any
  // transforms. The call may fill the other component's name cache, which is why it is taken as
  // non-const.
  const std::vector<std::string> names = other.GetBoneNames();
  InitByNames(names);
}

void SkeletonPose::Setup(const Ref<Transform>& root) {
  std::vector<Ref<Transform>> filter;
  // Adds the root's parent to the filter, as Subtree starts at the root itself. The root must not
  // be null, since it is dereferenced here.
  filter.push_back(root->parent());
  for (auto& t : TransformTreeWalk::Subtree(*root)) filter.push_back(std::move(t));
  root_ = root;
  Init(std::span<const Ref<Transform>>(filter));
  // Taken after Init so that it describes the newly recorded bones. hasRestSnapshot_ is left as it
  // was.
  restSnapshot_.emplace(*this);
}

// ---- name lookups -------------------------------------------------------------------------------

Ref<Transform> SkeletonPose::FindTransformByName(std::string_view name) const {
  return TransformTreeWalk::FindByNameOrLog(*transform(), name);
}

std::vector<Ref<Transform>> SkeletonPose::FindTransformsByNames(std::span<const std::string> names) const {
  std::vector<Ref<Transform>> out;
  out.reserve(names.size());
  // Adds one entry per name, in the order given, so results can be paired with names by index.
  for (const std::string& name : names) out.push_back(FindTransformByName(name));
  return out;
}

const std::vector<std::string>& SkeletonPose::GetBoneNames() {
  // Names are gathered on first use and again when the number of bones differs from the cached
  // count. The returned reference points into this cache, so its contents change with a later
  // rebuild.
  if (!boneNames_ || boneNames_->size() != bones_.size()) {
    std::vector<std::string> names;
    names.reserve(bones_.size());
    for (const BoneHandle& bone : bones_) names.push_back(bone.Name());
    boneNames_ = std::move(names);
  }
  return *boneNames_;
}

const BoneHandle* SkeletonPose::FindBone(const Ref<Transform>& transform) const {
  // A null argument must not be compared, or it could match a handle whose own transform is null.
  // The pointer returned below points into bones_ and lasts only until the next set-up.
  if (!transform) return nullptr;
  for (const BoneHandle& bone : bones_) {
    if (bone.transform_ == transform) return &bone;
  }
  return nullptr;
}

// ---- matrices -----------------------------------------------------------------------------------

std::vector<Matrix4x4> SkeletonPose::GetWorldMatrices() const {
  std::vector<Matrix4x4> out;
  out.reserve(bones_.size());
  for (const BoneHandle& bone : bones_) out.push_back(bone.GetWorldMatrix());
  return out;
}

std::vector<Matrix4x4> SkeletonPose::GetLocalMatrices() const {
  std::vector<Matrix4x4> out;
  out.reserve(bones_.size());
  for (const BoneHandle& bone : bones_) out.push_back(bone.GetLocalMatrix());
  return out;
}

void SkeletonPose::ApplyWorldMatrices(std::span<const Matrix4x4> matrices) {
  // A list of the wrong length is ignored as a whole: 54 matrices for 55 bones move nothing, so no
  // half-applied pose results.
  if (matrices.size() != bones_.size()) return;
  // In index order: parents precede children, so each child is placed under its final parent.
  for (size_t i = 0; i < bones_.size(); ++i) bones_[i].SetWorldMatrix(matrices[i]);
}

// ---- rest pose ----------------------------------------------------------------------------------

void SkeletonPose::CaptureRestOffsets() {
  restOffsets_.clear();
  restOffsets_.reserve(bones_.size());
  for (const BoneHandle& bone : bones_) restOffsets_.push_back(bone.GetLocalPosition());
}

void SkeletonPose::CaptureRest() { restSnapshot_.emplace(*this); }

void SkeletonPose::SetBoneOffsetsAndCaptureRest(std::span<const Vector3> offsets) {
  // Must run before the loop below overwrites the local positions, because it captures them as
  // they stand now.
  if (restOffsets_.size() != bones_.size()) CaptureRestOffsets();
  // Checked before any bone moves, so a short list leaves the pose untouched. Extra offsets are
  // ignored.
  if (offsets.size() < bones_.size()) {
    throw IndexError("bone offsets: " + std::to_string(offsets.size()) + " for " +
                     std::to_string(bones_.size()) + " bones");
  }
  for (size_t i = 0; i < bones_.size(); ++i) {
    const bool finger = SkeletonDefinition::IsFinger(static_cast<int32_t>(i));
    // Fingers keep their own rest offsets whatever the caller passes: bone 20 takes
    // restOffsets_[20], while bone 10 takes offsets[10]. This assumes the bone list follows the
    // standard skeleton order.
    bones_[i].SetLocalPosition(finger ? restOffsets_[i] : offsets[i]);
  }
  // Taken after the move, so ResetToRestPose returns to the new bone lengths.
  restSnapshot_.emplace(*this);
  hasRestSnapshot_ = true;
}

void SkeletonPose::ResetToRestPose() {
  if (!restSnapshot_) return;
  ApplyWorldMatrices(restSnapshot_->WorldMatrices());
}

void SkeletonPose::ApplyArmsDownPose() {
  ResetToRestPose();
  // Replaces the local rotation instead of adding to it, so repeated calls give the same arms. The
  // angles are opposite because mirroring left and right reverses a turn around z.
  StandardBone(bones_, SkeletonDefinition::LeftArm).SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, 60.0f));
  StandardBone(bones_, SkeletonDefinition::RightArm).SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, -60.0f));
}

void SkeletonPose::ApplyArmsDownPalmsPose() {
  // Turns the arms before the hands are looked up: with 31 bones this step succeeds, and the
  // LeftHand lookup (31) below then throws with the arms already down.
  ApplyArmsDownPose();
  const Quaternion palms = Quaternion::Euler(-90.0f, 0.0f, 0.0f);
  StandardBone(bones_, SkeletonDefinition::LeftHand).SetLocalRotation(palms);
  StandardBone(bones_, SkeletonDefinition::RightHand).SetLocalRotation(palms);
}

// ---- others -------------------------------------------------------------------------------------

Ref<SkeletonPose> SkeletonPose::CreateCopy() {
  std::vector<Ref<Transform>> transforms;
  std::vector<int32_t> parents;
  for (const BoneHandle& bone : bones_) {
    transforms.push_back(bone.transform_);
    parents.push_back(bone.parentIndex_);
  }
  const auto made = TransformTreeWalk::BareCopy(name() + std::string(TransformTreeWalk::kCopySuffix), transforms, parents);
  // With nothing copied there is no front element to carry the component, so the caller gets an
  // empty reference and must check for it.
  if (made.empty()) return {};
  const Ref<SkeletonPose> copy = made.front()->gameObject()->AddComponent<SkeletonPose>();
  // The copy records its bones from its own tree, by name. This sets its rest offsets but takes no
  // rest snapshot.
  copy->InitByNames(GetBoneNames());
  return copy;
}

void SkeletonPose::LogLocalPositions() const {
  std::vector<std::string> texts;
  texts.reserve(bones_.size());
  // Starts at 1 to leave out the root bone. A position of (0.1, 0.2, 0.3) is logged as (-0.1000
  // 0.2000 0.3000).
  for (size_t i = 1; i < bones_.size(); ++i) {
    const Vector3 p = bones_[i].GetLocalPosition();
    // x negated: the log reads in the right-handed convention of the tools that consume it.
    texts.push_back("(" + engine::FormatFloat(-p.x, "F4") + " " + engine::FormatFloat(p.y, "F4") + " " +
                    engine::FormatFloat(p.z, "F4") + ")");
  }
  engine::Debug::Log(CommonExtensions::JoinFiltered(texts, "Bone local positions"));
}

}  // namespace appweave
