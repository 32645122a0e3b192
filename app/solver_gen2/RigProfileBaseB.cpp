/*
 * Turns a skeleton definition and the rig it refers to into a compact profile: one flat bone list
 * with parent indices, rest locals and child lists that holds the bones named by the joint slots.
 * SetupFromDefinition validates, clones the slots, lets AddChain append chain after chain, and
 * then derives the lookups, the role indices and the free-bone mask from the finished list. Three
 * index spaces meet here: rig bone ids (nodeIndex), positions in the definition's lists, and
 * profile indices into bones_. CaptureRestPose can later replace the rest locals with those of the
 * live transforms, and needs the lists that the set-up built.
 */
#include "app/solver_gen2/RigProfileBaseB.h"

#include <cstddef>
#include <string>
#include <unordered_set>

#include "app/avatar/RestPoseSolver.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"

namespace appweave {
namespace {

using engine::Matrix4x4;

// The order in which the set-up stores each slot's profile indices.
constexpr std::array<JointType, kJointSlotCount> kAssignOrder = {
    JointType::Trunk,    JointType::LegA,     JointType::LegB,     JointType::ArmA,
    JointType::ArmB,     JointType::Head,     JointType::FingerA1, JointType::FingerA2,
    JointType::FingerA3, JointType::FingerA4, JointType::FingerA5, JointType::FingerB1,
    JointType::FingerB2, JointType::FingerB3, JointType::FingerB4, JointType::FingerB5};

// Rebuilds the matrix from its position and rotation with unit scale, so locals derived from such
// matrices carry no bone scale.
Matrix4x4 ScaleFree(const Matrix4x4& m) { return Matrix4x4::TRS(m.GetPosition(), m.rotation(), engine::Vector3::one); }

// locals (cleared first) = per bone, inverse(world of its parent) * its world; a root's local is
// its world.
void LocalsFromWorlds(std::span<const Matrix4x4> worlds, std::span<const int32_t> parents,
                      std::vector<Matrix4x4>& locals) {
  locals.clear();
  // The worlds are complete on entry, so a parent may stand anywhere in the list; parents needs an
  // entry for each world. Without rotation, a parent at x = 2 and a bone at x = 5 give a local of
  // x = 3.
  for (std::size_t k = 0; k < worlds.size(); ++k) {
    const int32_t p = parents[k];
    locals.push_back(p == -1 ? worlds[k] : worlds[static_cast<std::size_t>(p)].inverse() * worlds[k]);
  }
}

}  // namespace

RigProfileBaseB::RigProfileBaseB() = default;
RigProfileBaseB::~RigProfileBaseB() = default;

// Slot types count from 1 while the array counts from 0, so type 1 reads slots_[0]. A type without
// a slot gives null.
std::shared_ptr<JointSlot> RigProfileBaseB::GetJointSlot(int32_t type) const {
  if (!HasJointSlot(type)) return nullptr;
  return slots_[static_cast<std::size_t>(type - 1)];
}

// Puts a fresh object in each place instead of emptying the old one, so a holder of an earlier
// slot pointer keeps the old contents.
void RigProfileBaseB::ResetJointSlots() {
  for (auto& slot : slots_) slot = std::make_shared<JointSlot>();
}

bool RigProfileBaseB::TryGetBoneIndex(const engine::Ref<engine::Transform>& bone, int32_t& index) const {
  const auto it = profileIndexByTransform_.find(bone.get());
  if (it == profileIndexByTransform_.end()) {
    // A miss also writes 0, which is a valid profile index too: callers must test the return value
    // and not the index.
    index = 0;
    return false;
  }
  index = it->second;
  return true;
}

// Goes from a profile index to a rig bone id by way of the transform; an index outside the profile
// gives -1.
int32_t RigProfileBaseB::IndexOfJoint(int32_t profileIndex) const {
  if (profileIndex < 0 || profileIndex >= BoneCount()) return -1;
  return boundMapping_->IndexOfTransform(bones_[static_cast<std::size_t>(profileIndex)]);
}

void RigProfileBaseB::SetPairValue(bool, bool, engine::Vector2) {}

// Compares by address and returns the lowest index. For a bone that is listed twice this differs
// from TryGetBoneIndex, whose map holds the last one.
int32_t RigProfileBaseB::FirstIndexOf(const engine::Transform* bone) const {
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].get() == bone) return static_cast<int32_t>(i);
  }
  return -1;
}

// Inverts the parent list. Parents {-1, 0, 1, 0} give {{1, 3}, {2}, {}, {}}: children stand in
// ascending order and a root is in nobody's list. A parent other than -1 outside the list throws
// before it is used as an index.
std::shared_ptr<const PoseHierarchy::ChildTable> RigProfileBaseB::BuildChildLists(std::span<const int32_t> parents) {
  auto children = std::make_shared<PoseHierarchy::ChildTable>(parents.size());
  for (std::size_t i = 0; i < parents.size(); ++i) {
    const int32_t parent = parents[i];
    if (parent == -1) continue;
    if (parent < 0 || static_cast<std::size_t>(parent) >= parents.size()) {
      throw IndexError("RigProfileBaseB: parent index " + std::to_string(parent) + " outside the bone list");
    }
    (*children)[static_cast<std::size_t>(parent)].push_back(static_cast<int>(i));
  }
  return children;
}

void RigProfileBaseB::SetupFromDefinition(std::shared_ptr<SkeletonDefinitionB> definition,
                                          engine::Ref<RestPoseSolver> mapping) {
  // Cleared first, so an exception in the checks below or a rejected joint map leaves the profile
  // unbound.
  isBound_ = false;
  boundDefinition_ = std::move(definition);
  boundMapping_ = std::move(mapping);
  if (!boundDefinition_) throw ArgumentMissingError("RigProfileBaseB::SetupFromDefinition: no definition");
  const SkeletonDefinitionB& def = *boundDefinition_;
  const RestPoseSolver& rig = *boundMapping_;
  // The three lists are read with one shared position, so equal lengths are needed before any of
  // them is indexed.
  if (def.ParentPositions().size() != def.NodeIds().size() || def.RestLocals().size() != def.NodeIds().size()) {
    throw InvalidDataError("RigProfileBaseB::SetupFromDefinition: the definition's lists differ in length");
  }
  if (!ValidateJointMap(def, rig, nullptr)) return;

  // The slots are cloned because AssignSlotBones later writes profile indices into them; with
  // shared slots those writes would reach the definition.
  for (const JointType type : kChainOrder) {
    slots_[static_cast<std::size_t>(ToInt(type) - 1)] =
        std::static_pointer_cast<JointSlot>(def.GetJointSlot(type)->Clone());
  }
  parents_.clear();
  bones_.clear();
  profileIndexByTransform_.clear();

  // Definition world matrices without scale; parents come before their children.
  const auto& locals = def.RestLocals();
  const auto& parentPositions = def.ParentPositions();
  std::vector<Matrix4x4> definitionWorlds(locals.size());
  // Each world is built on its parent's finished world, so a parent listed after its child would
  // be read before it is computed.
  for (std::size_t i = 0; i < locals.size(); ++i) {
    const int32_t p = parentPositions[i];
    definitionWorlds[i] = p == -1 ? locals[i] : definitionWorlds.at(static_cast<std::size_t>(p)) * locals[i];
  }
  // Scale is removed only after the whole walk. Under a parent of scale 2, a child at local x = 1
  // lies at world x = 2; stripping the parent's scale earlier would move the child to 1.
  for (Matrix4x4& m : definitionWorlds) m = ScaleFree(m);

  // Legs hang from the trunk's first bone, arms and head from its last.
  std::vector<Matrix4x4> profileWorlds;
  // The trunk must go in first, as the legs name its first bone by the fixed index 0. With four
  // trunk bones (0 to 3) trunkEnd is 3, and a three-bone LegA gets indices 4, 5, 6 with parents 0,
  // 4, 5.
  const int32_t trunkEnd = AddChain(JointType::Trunk, -1, definitionWorlds, profileWorlds);
  AddChain(JointType::LegA, 0, definitionWorlds, profileWorlds);
  AddChain(JointType::LegB, 0, definitionWorlds, profileWorlds);
  AddChain(JointType::ArmA, trunkEnd, definitionWorlds, profileWorlds);
  AddChain(JointType::ArmB, trunkEnd, definitionWorlds, profileWorlds);
  AddChain(JointType::Head, trunkEnd, definitionWorlds, profileWorlds);
  const auto& rigBones = rig.Bones();
  for (const bool firstHand : {true, false}) {
    // Fingers hang from the bone of the arm's last entry, so both arms must already be in bones_.
    // A hand whose arm slot is empty adds no finger bones to the profile.
    const auto arm = GetJointSlot(firstHand ? JointType::ArmA : JointType::ArmB)->Entries();
    if (arm.empty()) continue;
    const int32_t hand = FirstIndexOf(rigBones[static_cast<std::size_t>(arm.back().nodeIndex)].get());
    if (hand == -1) continue;
    const int32_t first = ToInt(firstHand ? JointType::FingerA1 : JointType::FingerB1);
    for (int32_t type = first; type < first + 5; ++type) {
      AddChain(ToJointType(type), hand, definitionWorlds, profileWorlds);
    }
  }

  // Locals are taken afresh against the profile parent, because the definition's own locals are
  // relative to bones that the profile may skip. With a skipped bone at offset 1 and its child at
  // offset 2, the profile local is 3.
  LocalsFromWorlds(profileWorlds, parents_, restLocals_);
  // One child table is shared by restPose_ and the hierarchies that CaptureRestPose returns, as
  // neither changes the parent list.
  children_ = BuildChildLists(parents_);
  restPose_ = std::make_shared<PoseHierarchy>(std::vector<int>(parents_.begin(), parents_.end()), children_,
                                              restLocals_);

  // The role indices are profile indices; a slot without an entry of the wanted kind leaves -1.
  pelvisIndex_ = ProfileIndexOfKind(JointType::Trunk, JointEntryKind::TrunkRoot);
  upperLegIndexA_ = ProfileIndexOfKind(JointType::LegA, JointEntryKind::ChainStart);
  upperLegIndexB_ = ProfileIndexOfKind(JointType::LegB, JointEntryKind::ChainStart);
  footEndIndexA_ = ProfileIndexOfKind(JointType::LegA, JointEntryKind::EndPoint);
  footEndIndexB_ = ProfileIndexOfKind(JointType::LegB, JointEntryKind::EndPoint);
  clavicleIndexA_ = ProfileIndexOfKind(JointType::ArmA, JointEntryKind::ParentPoint);
  clavicleIndexB_ = ProfileIndexOfKind(JointType::ArmB, JointEntryKind::ParentPoint);
  // Runs after the last AddChain, since the search for each bone needs the complete list.
  for (const JointType type : kAssignOrder) AssignSlotBones(type);
  legEndBoneIds_ = {LimbEndBoneId(JointType::LegA), LimbEndBoneId(JointType::LegB)};
  isBound_ = true;
  MarkFreeBones();
}

// Appends the slot's entries as one chain: the first bone hangs from parent, each later one from
// the bone before it. Returns the index of the last bone, or parent unchanged for an empty slot,
// so the result can serve as the attachment point of the next chain.
int32_t RigProfileBaseB::AddChain(JointType type, int32_t parent, std::span<const Matrix4x4> definitionWorlds,
                                  std::vector<Matrix4x4>& profileWorlds) {
  const SkeletonDefinitionB& def = *boundDefinition_;
  const auto& rigBones = boundMapping_->Bones();
  for (const JointMapEntry& entry : GetJointSlot(type)->Entries()) {
    // nodeIndex is a rig bone id, while definitionWorlds is ordered by definition position, hence
    // the translation. Both indices are checked before either is used.
    const int32_t position = def.PositionOfId(entry.nodeIndex);
    if (entry.nodeIndex < 0 || static_cast<std::size_t>(entry.nodeIndex) >= rigBones.size() || position < 0 ||
        static_cast<std::size_t>(position) >= definitionWorlds.size()) {
      throw IndexError("RigProfileBaseB: slot " + std::to_string(ToInt(type)) + " names bone " +
                       std::to_string(entry.nodeIndex) + ", which the rig or the definition does not hold");
    }
    const engine::Ref<engine::Transform>& bone = rigBones[static_cast<std::size_t>(entry.nodeIndex)];
    const auto index = static_cast<int32_t>(bones_.size());
    // parents_, profileWorlds and bones_ grow together, so one profile index addresses the same
    // bone in all three.
    parents_.push_back(parent);
    profileWorlds.push_back(definitionWorlds[static_cast<std::size_t>(position)]);
    bones_.push_back(bone);
    // A bone listed twice keeps its later index in both lookups.
    profileIndexByTransform_[bone.get()] = index;
    profileIndexByBoneId_[entry.nodeIndex] = index;
    parent = index;
  }
  return parent;
}

// Takes the first entry of that kind and returns its bone's place in bones_, not the entry's place
// in the slot.
int32_t RigProfileBaseB::ProfileIndexOfKind(JointType type, int32_t kind) const {
  const auto& rigBones = boundMapping_->Bones();
  for (const JointMapEntry& entry : GetJointSlot(type)->Entries()) {
    if (entry.kind == kind) return FirstIndexOf(rigBones[static_cast<std::size_t>(entry.nodeIndex)].get());
  }
  return -1;
}

// Stores one index per entry in entry order, so positions in the slot stay aligned. A bone that is
// not in the profile, such as a finger whose arm slot is empty, gets -1.
void RigProfileBaseB::AssignSlotBones(JointType type) {
  JointSlot& slot = *GetJointSlot(type);
  const auto& rigBones = boundMapping_->Bones();
  std::vector<int32_t> indices;
  indices.reserve(slot.Entries().size());
  for (const JointMapEntry& entry : slot.Entries()) {
    indices.push_back(FirstIndexOf(rigBones[static_cast<std::size_t>(entry.nodeIndex)].get()));
  }
  slot.SetBoneIndices(indices);
}

int32_t RigProfileBaseB::LimbEndBoneId(JointType type) const {
  const JointSlot& slot = *GetJointSlot(type);
  const auto entries = slot.Entries();
  // Kind 4 is tried before kind 3: for a leg mapped by the chain builder that is the toe, with the
  // foot as fallback. The result is a rig bone id, not a profile index.
  for (const int32_t position : {slot.Kind4Position(), slot.Kind3Position()}) {
    if (position >= 0 && static_cast<std::size_t>(position) < entries.size()) {
      return entries[static_cast<std::size_t>(position)].nodeIndex;
    }
  }
  return -1;
}

// Builds a mask by rig bone id that stays true for bones on which neither a profile bone nor a
// re-parented bone depends. In a chain 0, 1, 2, 3 with the same parents in rig and definition and
// just bone 1 in the profile, 1 and 0 are cleared while 2 and 3 stay free.
void RigProfileBaseB::MarkFreeBones() {
  const SkeletonDefinitionB& def = *boundDefinition_;
  const RestPoseSolver& rig = *boundMapping_;
  const auto& rigBones = rig.Bones();
  const auto& rigParents = rig.ParentIndices();
  const auto& ids = def.NodeIds();
  const auto& parentPositions = def.ParentPositions();
  const std::unordered_set<const engine::Transform*> profileBones = [&] {
    std::unordered_set<const engine::Transform*> set;
    for (const auto& bone : bones_) set.insert(bone.get());
    return set;
  }();

  freeBoneMask_.assign(rigBones.size(), true);
  std::vector<bool> reparented(rigBones.size(), false);
  auto idAt = [&](int32_t position) { return static_cast<std::size_t>(ids.at(static_cast<std::size_t>(position))); };
  for (std::size_t b = 0; b < ids.size(); ++b) {
    const int32_t p = parentPositions[b];
    const int32_t parentId = p == -1 ? -1 : static_cast<int32_t>(idAt(p));
    const std::size_t id = idAt(static_cast<int32_t>(b));
    // Parents are compared as rig ids, so the definition's parent position is translated first. In
    // the chain above, a bone 3 whose rig parent is 1 but whose definition parent is 2 counts as
    // re-parented and clears all four. An id the rig does not have throws here.
    if (rigParents.at(id) != parentId) reparented.at(id) = true;
  }
  // Clears position q and every definition ancestor of it. Parent positions decrease, so a walk
  // ends at a root within the position count (the bound keeps a broken list from looping).
  auto clearUpward = [&](int32_t q) {
    for (std::size_t steps = 0; q >= 0 && static_cast<std::size_t>(q) < ids.size() && steps <= ids.size(); ++steps) {
      freeBoneMask_.at(idAt(q)) = false;
      q = parentPositions[static_cast<std::size_t>(q)];
    }
  };
  // A profile or re-parented bone and every definition ancestor of it are not free.
  for (std::size_t b = 0; b < ids.size(); ++b) {
    const std::size_t id = idAt(static_cast<int32_t>(b));
    if (profileBones.contains(rigBones.at(id).get()) || reparented.at(id)) clearUpward(static_cast<int32_t>(b));
  }
  // The mapped ancestors of a cleared bone: the mapping's parent id taken as a definition
  // position, as the definition made from a mapping lists bones by id.
  for (std::size_t i = 0; i < rigBones.size(); ++i) {
    // A rig root passes -1, which ends the walk at once.
    if (!freeBoneMask_[i]) clearUpward(rigParents[i]);
  }
}

// Takes the bones' current world matrices as the new rest pose, so the model must stand in the
// wanted pose when this is called. It overwrites restWorlds_ and restLocals_ but does not reassign
// restPose_, which stays the hierarchy made at set-up.
PoseHierarchy RigProfileBaseB::CaptureRestPose() {
  if (!children_) throw InvalidOperationError("RigProfileBaseB::CaptureRestPose: the profile was never set up");
  restWorlds_.clear();
  for (const auto& bone : bones_) restWorlds_.push_back(ScaleFree(bone->localToWorldMatrix()));
  LocalsFromWorlds(restWorlds_, parents_, restLocals_);
  return PoseHierarchy(std::vector<int>(parents_.begin(), parents_.end()), children_, restLocals_);
}

}  // namespace appweave
