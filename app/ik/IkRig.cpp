/*
 * Binds a rig to its bones and builder, and guards access to its settings. BuildFromObject fills
 * the index tables and the builder reference that the solving passes read; the scale and second
 * value live in the builder's options and become readable only after a Rebuild, while the four
 * posture weights live in the rig and can be set at any time.
 */
#include "app/ik/IkRig.h"

#include <string>

#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/SkeletonPose.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRigBuilder.h"
#include "app/ik/IkTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/render/Gizmos.h"

namespace appweave {

using engine::Vector3;

namespace {
constexpr float kHandTargetRadius = 0.01f;
}  // namespace

IkRig::IkRig() { ReserveLists(); }

// The builder reference, bone tables and built flag are left at their defaults, so the copy can't
// drive the original's builder. The user object is shared, not cloned.
IkRig::IkRig(const IkRig& other)
    : engine::MonoBehaviour(other),
      IIkRig(other),
      legExtendWeight_(other.legExtendWeight_),
      footTiltWeight_(other.footTiltWeight_),
      torsoPitchWeight_(other.torsoPitchWeight_),
      headPitchWeight_(other.headPitchWeight_),
      userObject_(other.userObject_) {
  ReserveLists();
}

void IkRig::ReserveLists() {
  // The pass clears and refills these lists every call; reserving once keeps it allocation-free.
  localMatrices_.reserve(kRigBoneCount);
  worldMatrices_.reserve(kRigBoneCount);
  // Room for a root, mid and end matrix plus an optional carried tip.
  chainMatrices_.reserve(4);
  inputPositions_.reserve(SkeletonDefinition::Count);
  inputRotations_.reserve(SkeletonDefinition::Count);
  // Zero is a valid rig index, so unbuilt entries need -1 for RigIndexOf to report "not in the
  // rig".
  boneToRig_.fill(-1);
}

void IkRig::Awake() { EnsureBuilder(); }

// Safe to call repeatedly: Awake and BuildFromObject both use it, and whichever runs first adds
// the component. It does not set builder_; only BuildFromObject does.
engine::Ref<IkRigBuilder> IkRig::EnsureBuilder() {
  const engine::Ref<engine::GameObject> owner = gameObject();
  if (!owner) throw engine::NullReferenceException(std::string(ik_texts::kNoBuilder));
  engine::Ref<IkRigBuilder> builder = owner->GetComponent<IkRigBuilder>();
  if (!builder) builder = owner->AddComponent<IkRigBuilder>();
  return builder;
}

void IkRig::BuildFromObject(SkeletonPose& pose) {
  const std::span<const BoneHandle> handles = pose.Bones();
  if (handles.size() < static_cast<std::size_t>(SkeletonDefinition::Count)) {
    throw IndexError(std::string(ik_texts::kPoseTooShort));
  }
  // Every rig bone is read each pass: check them once here rather than failing every frame.
  for (const int32_t bone : SkeletonDefinition::Body25) {
    if (!handles[static_cast<std::size_t>(bone)].Transform()) {
      throw engine::NullReferenceException(std::string(ik_texts::kMissingBone) + std::to_string(bone));
    }
  }
  // Both tables go into locals first, so a parent list that is rejected here leaves the tables of
  // an earlier build untouched.
  const BoneToRigTable boneToRig = BuildBoneToRig();
  const RigParentArray parents = BuildRigParents(RigMappingAsset::Instance().ParentBones(), boneToRig);

  engine::Ref<IkRigBuilder> builder = EnsureBuilder();
  const auto transform = [&](int32_t bone) { return handles[static_cast<std::size_t>(bone)].Transform(); };
  using S = SkeletonDefinition;
  // The order carries the meaning: hips and four spine bones, then the right arm from shoulder to
  // hand, then the left. All 13 entries have one type, so swapped sides would still compile.
  builder->SetBones({transform(S::Hips), transform(S::Spine), transform(S::Spine1), transform(S::Spine2),
                     transform(S::Spine3), transform(S::RightShoulder), transform(S::RightArm),
                     transform(S::RightForeArm), transform(S::RightHand), transform(S::LeftShoulder),
                     transform(S::LeftArm), transform(S::LeftForeArm), transform(S::LeftHand)});
  builder_ = builder;
  boneToRig_ = boneToRig;
  auxMap_.clear();
  parentIndex_ = parents;
  // Posture history belongs to the previous binding; clearing it keeps the smoothing from starting
  // at an old feet line. The four target weights stay as set.
  standWeight_ = 0.0f;
  footLineAxis_.reset();
  footLinePivot_.reset();
  // Derived from the two tables assigned above, so these must follow them.
  bones_ = RigBoneIndices::FromBoneToRig(boneToRig_);
  ancestorTable_ = BuildAncestorTable(parentIndex_);
  built_ = true;
}

void IkRig::SetTargetBlend(float legExtend, float footTilt, float torsoPitch, float headPitch) {
  legExtendWeight_ = legExtend;
  footTiltWeight_ = footTilt;
  torsoPitchWeight_ = torsoPitch;
  headPitchWeight_ = headPitch;
}

// Fails until BuildFromObject has run, even if Awake has already added the component.
IkRigBuilder& IkRig::RequireBuilder() const {
  if (!builder_) throw InvalidOperationError(std::string(ik_texts::kRigNotBuilt));
  return *builder_;
}

const IkRigOptions& IkRig::RequireOptions() const {
  const std::optional<IkRigOptions>& options = RequireBuilder().Options();
  if (!options) throw InvalidOperationError(std::string(ik_texts::kNoOptions));
  return *options;
}

void IkRig::Rebuild(const IkRigOptions& options) { RequireBuilder().Rebuild(options); }

void IkRig::RebuildWithScale(float value) {
  // Works on a copy because RequireOptions returns a const reference into the builder; the other
  // option values carry over unchanged.
  IkRigOptions options = RequireOptions();
  options.first = value;
  RequireBuilder().Rebuild(options);
}

void IkRig::RebuildWithSecondValue(float value) {
  IkRigOptions options = RequireOptions();
  options.second = value;
  RequireBuilder().Rebuild(options);
}

float IkRig::GetScale() const { return RequireOptions().first; }
float IkRig::GetSecondValue() const { return RequireOptions().second; }

// The order of arguments matters: with the root at index 0, (0, 24) is true and (24, 0) is false.
bool IkRig::IsAncestorOrSelf(int32_t a, int32_t b) const {
  if (a < 0 || a >= kRigBoneCount || b < 0 || b >= kRigBoneCount)
    throw IndexError(std::string(ik_texts::kRigIndexRange));
  return ancestorTable_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}

int32_t IkRig::RigIndexOf(int32_t skeletonBone) const {
  // The bone check comes first because it guards the array access; unlike IsAncestorOrSelf, a bad
  // index gives -1 instead of throwing.
  return SkeletonDefinition::IsBone(skeletonBone) ? boneToRig_[static_cast<std::size_t>(skeletonBone)] : -1;
}

void IkRig::DrawGizmos() {
  engine::Gizmos::SetColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  // The target is static, so with several rigs each draws the one solved last, not necessarily its
  // own.
  engine::Gizmos::DrawSphere(debugHandTarget_, kHandTargetRadius);
  if (!debugActions_) return;
  for (const DebugAction& action : *debugActions_) {
    if (action) action();
  }
}

}  // namespace appweave
