/*
 * Turns a definition's joint slots and a rig's transforms into one compact list of chained bones,
 * and carries poses between that list and the rig. Bind validates the slots, clones them, appends
 * chain after chain, then derives rest locals, child lists and cached positions from the result.
 * CaptureRestPose and ApplySolvedPose work on those lists, so they need a Bind that succeeded. Two
 * index spaces meet here: a slot entry's nodeIndex counts in the rig's bones, while parentIndices_
 * and the solved globals count in bones_.
 */
#include "app/avatar/RigProfileBase.h"

#include <cstddef>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

using engine::Matrix4x4;

// The order in which binding stores each slot's profile bone indices.
constexpr std::array<JointType, kJointSlotCount> kBindOrder = {
    JointType::Trunk,    JointType::LegA,     JointType::LegB,     JointType::ArmA,
    JointType::ArmB,     JointType::Head,     JointType::FingerA1, JointType::FingerA2,
    JointType::FingerA3, JointType::FingerA4, JointType::FingerA5, JointType::FingerB1,
    JointType::FingerB2, JointType::FingerB3, JointType::FingerB4, JointType::FingerB5};

// The entry ids of the slot's cached kind-4 entry, else its cached kind-3 entry, else -1.
int32_t EndBoneId(const IJointSlot& slot) {
  const auto entries = slot.Entries();
  // The cached values index the slot's own entries, not bones. With four entries, an end point
  // index of 3 returns entries[3].nodeIndex; an end point index of -1 with a chain end index of 2
  // falls through to entries[2].nodeIndex.
  for (const int32_t cached : {slot.EndPointIndex(), slot.ChainEndIndex()}) {
    if (cached >= 0 && static_cast<std::size_t>(cached) < entries.size()) {
      return entries[static_cast<std::size_t>(cached)].nodeIndex;
    }
  }
  return -1;
}

}  // namespace

// Defined here, where RestPoseSolver is a complete type; the header only forward declares it.
RigProfileBase::RigProfileBase() = default;
RigProfileBase::~RigProfileBase() = default;

void RigProfileBase::InitJointSlots() {
  for (auto& slot : slots_) slot = PoseKinematicsSeam::Get().CreateJointSlot();
}

std::shared_ptr<IJointSlot> RigProfileBase::GetJointSlot(JointType type) const {
  const int32_t value = ToInt(type);
  // This test has to precede the subtraction: type 1 reads slots_[0] and type 16 reads slots_[15],
  // while a 0 would wrap to a huge index.
  if (!HasJointSlot(value)) return nullptr;
  return slots_[static_cast<std::size_t>(value - 1)];
}

// Answers from the map, which keeps the last position of a transform bound twice; FirstPositionOf
// answers the same question with the first one.
bool RigProfileBase::TryGetBoneIndex(const engine::Ref<engine::Transform>& transform,
                                     int32_t& position) const {
  const auto it = boneIndexByTransform_.find(transform.get());
  if (it == boneIndexByTransform_.end()) {
    position = 0;
    return false;
  }
  position = it->second;
  return true;
}

int32_t RigProfileBase::ToRigComponentIndex(int32_t position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= bones_.size()) return -1;
  return rigComponent_->IndexOfTransform(bones_[static_cast<std::size_t>(position)]);
}

// Parents {-1, 0, 0, 1} give the lists {1, 2}, {3}, {} and {}. Only -1 marks a root; another
// negative value, or one past the end, throws before it can be used as an index.
std::vector<std::vector<int32_t>> RigProfileBase::BuildChildLists(std::span<const int32_t> parents) {
  std::vector<std::vector<int32_t>> children(parents.size());
  for (std::size_t i = 0; i < parents.size(); ++i) {
    const int32_t parent = parents[i];
    if (parent == -1) continue;
    if (parent < 0 || static_cast<std::size_t>(parent) >= parents.size()) {
      throw IndexError("parent index " + std::to_string(parent) + " outside the bone list");
    }
    children[static_cast<std::size_t>(parent)].push_back(static_cast<int32_t>(i));
  }
  return children;
}

// The place in the returned list is the order. The slot check compares these places and not the
// kind values, which is why an arm can have kind 5 ahead of kind 2.
std::vector<int32_t> RigProfileBase::ExpectedEntryKinds(JointType type) {
  switch (type) {
    case JointType::LegA:
    case JointType::LegB:
      return {JointEntryKind::Inner, JointEntryKind::ChainStart, JointEntryKind::ChainEnd,
              JointEntryKind::EndPoint};
    case JointType::ArmA:
    case JointType::ArmB:
      return {JointEntryKind::Inner, JointEntryKind::ParentPoint, JointEntryKind::ChainStart,
              JointEntryKind::ChainEnd};
    default:
      return {JointEntryKind::Inner};
  }
}

std::string_view RigProfileBase::EntryKindName(int32_t kind) {
  if (kind < 0 || static_cast<std::size_t>(kind) >= rig_texts::kEntryKindNames.size()) {
    return rig_texts::kUnknown;
  }
  return rig_texts::kEntryKindNames[static_cast<std::size_t>(kind)];
}

std::string_view RigProfileBase::FingerName(JointType type) {
  if (!IsFingerJoint(type)) return rig_texts::kUnknown;
  // Finger types run from 7 to 16, so the name index runs from 0 to 9.
  return rig_texts::kFingerNames[static_cast<std::size_t>(ToInt(type) - 7)];
}

int32_t RigProfileBase::FirstPositionOf(const engine::Transform* transform) const {
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].get() == transform) return static_cast<int32_t>(i);
  }
  return -1;
}

// Removing scale leaves each matrix rigid, so locals derived from these matrices hold world-sized
// offsets. A child one unit below a parent of scale 2 stands two units away, and its scale-free
// local offset is 2.
Matrix4x4 RigProfileBase::ScaleFree(const Matrix4x4& m) {
  return Matrix4x4::TRS(m.GetPosition(), m.rotation(), engine::Vector3::one);
}

// Every world matrix is known beforehand, so parents need not precede children here. Parent values
// are not range checked, and worlds must not view the storage of locals, which is cleared first.
void RigProfileBase::LocalsFromWorlds(std::span<const Matrix4x4> worlds, std::span<const int32_t> parents,
                                      std::vector<Matrix4x4>& locals) {
  locals.clear();
  for (std::size_t k = 0; k < worlds.size(); ++k) {
    const int32_t p = parents[k];
    locals.push_back(p == -1 ? worlds[k] : worlds[static_cast<std::size_t>(p)].inverse() * worlds[k]);
  }
}

bool RigProfileBase::Bind(std::shared_ptr<ISkeletonDefinitionA> definition,
                          engine::Ref<RestPoseSolver> rig) {
  // Cleared first and set again only as the last step, so an early return or an exception on the
  // way leaves the profile unbound.
  isBound_ = false;
  bindRefusal_.clear();
  definition_ = std::move(definition);
  rigComponent_ = std::move(rig);
  if (!definition_) throw ArgumentMissingError("RigProfileBase::Bind: no definition");
  const RestPoseSolver& rigComponent = *rigComponent_;

  // Must run before anything below, because the chain building indexes the rig's bones with
  // nodeIndex and makes no range check of its own.
  if (!ValidateJointSlots(*definition_, rigComponent, nullptr)) return false;
  // A definition made over another rig cannot be bound to this one: its local matrices would be
  // read against the wrong parents.
  const auto locals = definition_->BoneLocalMatrices();
  const auto& rigParents = rigComponent.ParentIndices();
  if (locals.size() != rigParents.size()) {
    bindRefusal_ = std::string(rig_texts::kMatrixCountPrefix) + std::to_string(locals.size()) +
                   std::string(rig_texts::kMatrixCountMiddle) + std::to_string(rigParents.size()) +
                   std::string(rig_texts::kMatrixCountSuffix);
    return false;
  }

  for (const JointType type : kChainOrder) {
    // The profile takes a clone since SetBoneIndices writes to the slot further down. A slot the
    // definition lacks is replaced by a new one, as the later code dereferences GetJointSlot
    // results without a null test.
    const auto source = definition_->GetJointSlot(ToInt(type));
    slots_[static_cast<std::size_t>(ToInt(type) - 1)] =
        source ? source->Clone() : PoseKinematicsSeam::Get().CreateJointSlot();
  }
  // Emptied only after both refusals are past, so a refused Bind keeps the earlier lists.
  // AppendChain then grows all three together.
  parentIndices_.clear();
  bones_.clear();
  boneIndexByTransform_.clear();

  // World rest matrices of every rig bone; parents precede their children in the rig's order.
  std::vector<Matrix4x4> rigWorld(locals.size());
  for (std::size_t i = 0; i < locals.size(); ++i) {
    const int32_t p = rigParents[i];
    rigWorld[i] = p == -1 ? locals[i] : rigWorld[static_cast<std::size_t>(p)] * locals[i];
  }
  // Scale is removed after the whole loop, not inside it, because children need their parent's
  // scale to land in the right place. Under a root of scale 2, a local offset of 1 must become a
  // world distance of 2.
  for (Matrix4x4& m : rigWorld) m = ScaleFree(m);

  std::vector<Matrix4x4> profileWorld;
  // The trunk goes first: its first bone gets position 0, where the legs hang, and its last
  // position carries the arms and head. A trunk of three bones takes positions 0 to 2; a leg of
  // four then takes 3 to 6 with parents 0, 3, 4 and 5.
  const int32_t trunkEnd = AppendChain(JointType::Trunk, -1, rigWorld, profileWorld);
  AppendChain(JointType::LegA, 0, rigWorld, profileWorld);
  AppendChain(JointType::LegB, 0, rigWorld, profileWorld);
  AppendChain(JointType::ArmA, trunkEnd, rigWorld, profileWorld);
  AppendChain(JointType::ArmB, trunkEnd, rigWorld, profileWorld);
  AppendChain(JointType::Head, trunkEnd, rigWorld, profileWorld);
  const auto& rigBones = rigComponent.Bones();
  for (const bool sideA : {true, false}) {
    const auto arm = GetJointSlot(sideA ? JointType::ArmA : JointType::ArmB)->Entries();
    // Validation refuses finger entries on a side whose arm is empty, so skipping the side drops
    // no bones.
    if (arm.empty()) continue;
    const engine::Transform* hand = rigBones[static_cast<std::size_t>(arm.back().nodeIndex)].get();
    const int32_t handPosition = FirstPositionOf(hand);
    if (handPosition < 0) continue;
    const int32_t first = ToInt(sideA ? JointType::FingerA1 : JointType::FingerB1);
    for (int32_t type = first; type < first + 5; ++type) {
      AppendChain(ToJointType(type), handPosition, rigWorld, profileWorld);
    }
  }

  // Locals are relative to the profile parent, not the rig parent. Where a chain passes over a rig
  // bone, that bone's offset and rotation are folded into the next bound bone's local.
  LocalsFromWorlds(profileWorld, parentIndices_, restLocalMatrices_);
  childIndices_ = BuildChildLists(parentIndices_);
  restPose_ = PoseKinematicsSeam::Get().CreatePoseHierarchy(
      PoseHierarchyParts{parentIndices_, childIndices_, restLocalMatrices_});

  // These lookups search bones_, so they can only follow the last AppendChain.
  trunkRootBone_ = IndexOfEntryKind(JointType::Trunk, JointEntryKind::TrunkRoot);
  legRootBoneA_ = IndexOfEntryKind(JointType::LegA, JointEntryKind::ChainStart);
  legRootBoneB_ = IndexOfEntryKind(JointType::LegB, JointEntryKind::ChainStart);
  toeBoneA_ = IndexOfEntryKind(JointType::LegA, JointEntryKind::EndPoint);
  toeBoneB_ = IndexOfEntryKind(JointType::LegB, JointEntryKind::EndPoint);
  clavicleBoneA_ = IndexOfEntryKind(JointType::ArmA, JointEntryKind::ParentPoint);
  clavicleBoneB_ = IndexOfEntryKind(JointType::ArmB, JointEntryKind::ParentPoint);

  // Item i of positions belongs to entry i of the slot.
  std::vector<int32_t> positions;
  for (const JointType type : kBindOrder) {
    IJointSlot& slot = *GetJointSlot(type);
    positions.clear();
    for (const JointMapEntry& entry : slot.Entries()) {
      positions.push_back(FirstPositionOf(rigBones[static_cast<std::size_t>(entry.nodeIndex)].get()));
    }
    slot.SetBoneIndices(positions);
  }
  legEndBoneIds_ = {EndBoneId(*GetJointSlot(JointType::LegA)), EndBoneId(*GetJointSlot(JointType::LegB))};
  isBound_ = true;
  return true;
}

// Each appended bone becomes the parent of the next one. The last position is returned; an empty
// slot returns the given parent unchanged. The new items of parentIndices_, bones_ and
// profileWorld share one position and must stay aligned.
int32_t RigProfileBase::AppendChain(JointType type, int32_t parent,
                                    std::span<const Matrix4x4> rigWorld,
                                    std::vector<Matrix4x4>& profileWorld) {
  const auto& rigBones = rigComponent_->Bones();
  for (const JointMapEntry& entry : GetJointSlot(type)->Entries()) {
    const auto id = static_cast<std::size_t>(entry.nodeIndex);
    parentIndices_.push_back(parent);
    profileWorld.push_back(rigWorld[id]);
    const int32_t position = static_cast<int32_t>(bones_.size());
    bones_.push_back(rigBones[id]);
    // A transform bound twice keeps its later position here.
    boneIndexByTransform_[rigBones[id].get()] = position;
    parent = position;
  }
  return parent;
}

int32_t RigProfileBase::IndexOfEntryKind(JointType type, int32_t kind) const {
  const auto& rigBones = rigComponent_->Bones();
  for (const JointMapEntry& entry : GetJointSlot(type)->Entries()) {
    if (entry.kind == kind) {
      return FirstPositionOf(rigBones[static_cast<std::size_t>(entry.nodeIndex)].get());
    }
  }
  return -1;
}

// Reads the transforms as they stand, whereas Bind composes its rest pose from the definition's
// matrices. Parent and child tables are reused, since moving bones does not change the chains.
std::shared_ptr<IPoseHierarchy> RigProfileBase::CaptureRestPose() {
  restWorldMatrices_.clear();
  for (const auto& bone : bones_) restWorldMatrices_.push_back(ScaleFree(bone->localToWorldMatrix()));
  LocalsFromWorlds(restWorldMatrices_, parentIndices_, restLocalMatrices_);
  return PoseKinematicsSeam::Get().CreatePoseHierarchy(
      PoseHierarchyParts{parentIndices_, childIndices_, restLocalMatrices_});
}

void RigProfileBase::ApplySolvedPose(const IPoseHierarchy& pose) {
  const RestPoseSolver& rig = *rigComponent_;
  const auto& rigBones = rig.Bones();
  const auto& rigParents = rig.ParentIndices();
  const auto restLocals = definition_->BoneLocalMatrices();
  const auto solved = pose.GlobalMatrices();
  const std::size_t count = rigBones.size();
  // Checked before any transform is written, so a mismatch leaves the avatar's pose untouched.
  // Larger inputs pass.
  if (restLocals.size() < count || solved.size() < bones_.size()) {
    throw IndexError("RigProfileBase::ApplySolvedPose: pose or definition does not fit the rig");
  }

  // Pass 1, world matrices in rig order (parents before children): a bound bone takes the solved
  // global of its profile position with its own current scale; any other bone follows its parent
  // with the definition's rest local matrix.
  solvedWorldMatrices_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const auto it = boneIndexByTransform_.find(rigBones[i].get());
    if (it != boneIndexByTransform_.end()) {
      const Matrix4x4& g = solved[static_cast<std::size_t>(it->second)];
      // The current scale has to be in the matrix so that pass 2 can divide it out: under a parent
      // of scale 2, a world distance of 2 becomes a local offset of 1.
      const engine::Vector3 scale = rigBones[i]->localToWorldMatrix().lossyScale();
      solvedWorldMatrices_.push_back(Matrix4x4::TRS(g.GetPosition(), g.rotation(), scale));
    } else {
      const int32_t p = rigParents[i];
      solvedWorldMatrices_.push_back(
          p == -1 ? restLocals[i] : solvedWorldMatrices_[static_cast<std::size_t>(p)] * restLocals[i]);
    }
  }
  // Pass 2, locals relative to the solved parents; only position and rotation are written.
  for (std::size_t i = 0; i < count; ++i) {
    Matrix4x4 local;
    if (boneIndexByTransform_.contains(rigBones[i].get())) {
      // The parent may be an unbound bone; pass 1 gave it a world matrix too, so the local still
      // lands the bone on its solved global.
      const int32_t p = rigParents[i];
      local = p == -1 ? solvedWorldMatrices_[i]
                      : solvedWorldMatrices_[static_cast<std::size_t>(p)].inverse() * solvedWorldMatrices_[i];
    } else {
      local = restLocals[i];
    }
    rigBones[i]->SetLocalPositionAndRotation(local.GetPosition(), local.rotation());
  }
}

}  // namespace appweave
