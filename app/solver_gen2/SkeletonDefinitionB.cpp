/*
 * Holds a rig's bones as three parallel lists, translates between bone ids and list positions, and
 * turns world matrices into local transforms on the rig. The id index is derived from the node
 * ids, so the constructors and SetHierarchy end by rebuilding it, and WritePose rebuilds it when
 * the lengths disagree. ApplyRestPose chains the rest locals into worlds and hands them to
 * WritePose, which reads them by definition position but walks the rig by bone id. JSON text
 * passes through a temporary record that covers the name, slots and solver data, leaving the
 * position lists untouched.
 */
#include "app/solver_gen2/SkeletonDefinitionB.h"

#include <cstddef>
#include <string>
#include <tuple>

#include "app/avatar/RestPoseSolver.h"
#include "app/foundation/Errors.h"
#include "app/pose/JointSlotRecord.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave {
namespace {

using engine::Matrix4x4;

// Joint types start at 1 and the arrays at 0: type 16 is stored at index 15.
std::size_t SlotIndex(JointType type) { return static_cast<std::size_t>(ToInt(type) - 1); }

// The fields both definition generations serialise, under their shared names; slots in
// declaration order (types 3, 6, 1, 2, 4, 5, 7 ... 16).
struct SharedFields {
  std::string name;
  JointSlotRecord slot3, slot6, slot1, slot2, slot4, slot5, slot7, slot8, slot9, slot10, slot11,
      slot12, slot13, slot14, slot15, slot16;
  std::shared_ptr<SolverDataC2> solverData;

  // The record of a joint type with a slot.
  JointSlotRecord& Slot(JointType type) {
    // This table is in joint type order, unlike the member declarations above; a swapped pair here
    // would load one slot's entries into another.
    JointSlotRecord* const byType[kJointSlotCount] = {&slot1,  &slot2,  &slot3,  &slot4,
                                                      &slot5,  &slot6,  &slot7,  &slot8,
                                                      &slot9,  &slot10, &slot11, &slot12,
                                                      &slot13, &slot14, &slot15, &slot16};
    return *byType[SlotIndex(type)];
  }

  // The strings are the names used in saved text, so a member can be renamed here only if its
  // string stays as it is.
  static constexpr auto JsonFields() {
    using T = SharedFields;
    using engine::JsonField;
    return std::tuple{
        JsonField("name", &T::name),     JsonField("slot3", &T::slot3),
        JsonField("slot6", &T::slot6),   JsonField("slot1", &T::slot1),
        JsonField("slot2", &T::slot2),   JsonField("slot4", &T::slot4),
        JsonField("slot5", &T::slot5),   JsonField("slot7", &T::slot7),
        JsonField("slot8", &T::slot8),   JsonField("slot9", &T::slot9),
        JsonField("slot10", &T::slot10), JsonField("slot11", &T::slot11),
        JsonField("slot12", &T::slot12), JsonField("slot13", &T::slot13),
        JsonField("slot14", &T::slot14), JsonField("slot15", &T::slot15),
        JsonField("slot16", &T::slot16), JsonField("solverData", &T::solverData)};
  }
};

}  // namespace

SkeletonDefinitionB::SkeletonDefinitionB(const RestPoseSolver& mapping) {
  // Each slot needs its own object, since the array starts out with null pointers and the other
  // methods dereference the slots unchecked.
  for (auto& slot : slots_) slot = std::make_shared<JointSlot>();
  name_ = mapping.name();
  const int32_t count = mapping.BoneCount();
  nodeIds_.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) nodeIds_.push_back(i);
  // With node ids the identity, a parent bone id is also the parent's position.
  parentPositions_ = mapping.ParentIndices();
  restLocals_ = mapping.LocalMatrices();
  solverData_ = SolverDataC2::CreateDefault();
  RebuildIdIndex();
}

SkeletonDefinitionB::SkeletonDefinitionB(const SkeletonDefinitionB& other)
    : ISkeletonDefinitionB(),
      name_(other.name_),
      nodeIds_(other.nodeIds_),
      parentPositions_(other.parentPositions_),
      restLocals_(other.restLocals_) {
  // Cloning the slots, not sharing their pointers, keeps later edits of one definition's entries
  // out of the other.
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    slots_[k] = std::static_pointer_cast<JointSlot>(other.slots_[k]->Clone());
  }
  // Tested before the Clone call below, which would otherwise go through a null pointer.
  if (!other.solverData_) throw ArgumentMissingError("SkeletonDefinitionB: the copied definition has no solver data");
  solverData_ = other.solverData_->Clone();
  RebuildIdIndex();
}

SkeletonDefinitionB::~SkeletonDefinitionB() = default;

std::shared_ptr<SkeletonDefinitionB> SkeletonDefinitionB::CloneB() const {
  return std::make_shared<SkeletonDefinitionB>(*this);
}

std::shared_ptr<JointSlot> SkeletonDefinitionB::GetJointSlot(int32_t type) const {
  if (!HasJointSlot(type)) return nullptr;
  return slots_[static_cast<std::size_t>(type - 1)];
}

void SkeletonDefinitionB::RebuildIdIndex() {
  const auto count = static_cast<int32_t>(nodeIds_.size());
  // Ids {2, 0, 1} give the index {1, 2, 0}. When an id is listed twice the later position wins and
  // the id left out stays -1: {0, 0, 2} gives {1, -1, 2}.
  positionById_.assign(nodeIds_.size(), -1);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = nodeIds_[static_cast<std::size_t>(i)];
    if (id < 0 || id >= count) {
      throw IndexError("SkeletonDefinitionB: node id " + std::to_string(id) + " outside 0-" +
                       std::to_string(count - 1));
    }
    positionById_[static_cast<std::size_t>(id)] = i;
  }
}

int32_t SkeletonDefinitionB::PositionOfId(int32_t id) const {
  // Only a change of length is noticed here. After ids are edited in place through NodeIds(),
  // RebuildIdIndex must be called for this lookup to follow them.
  if (positionById_.size() != nodeIds_.size()) return IndexOfNode(id);
  if (id < 0 || static_cast<std::size_t>(id) >= positionById_.size()) return -1;
  return positionById_[static_cast<std::size_t>(id)];
}

int32_t SkeletonDefinitionB::IndexOfNode(int32_t id) const {
  for (std::size_t i = 0; i < nodeIds_.size(); ++i) {
    if (nodeIds_[i] == id) return static_cast<int32_t>(i);
  }
  return -1;
}

void SkeletonDefinitionB::SetHierarchy(std::span<const int32_t> ids, std::span<const int32_t> parents,
                                       std::span<const Matrix4x4> locals) {
  if (ids.size() != parents.size() || ids.size() != locals.size()) {
    throw InvalidDataError("SkeletonDefinitionB::SetHierarchy: lists of different lengths");
  }
  // The spans must not view this definition's own lists, because a vector cannot be assigned from
  // a range of its own elements.
  nodeIds_.assign(ids.begin(), ids.end());
  parentPositions_.assign(parents.begin(), parents.end());
  restLocals_.assign(locals.begin(), locals.end());
  // An id outside the range throws here, when the three lists have already been replaced.
  RebuildIdIndex();
}

bool SkeletonDefinitionB::IsCompatibleWith(const RestPoseSolver& mapping) const {
  const int32_t boneCount = mapping.BoneCount();
  bool ok = true;
  for (const JointType type : kChainOrder) {
    for (const JointMapEntry& entry : GetJointSlot(type)->Entries()) {
      // Slots without entries pass; a single entry outside [0, bone count) makes the whole
      // definition incompatible.
      if (entry.nodeIndex < 0 || entry.nodeIndex >= boneCount) ok = false;
    }
  }
  const bool same = name_ == mapping.name() && NodeCount() == boneCount;
  if (!(same && ok)) return false;
  return nodeIds_.size() == parentPositions_.size() && nodeIds_.size() == restLocals_.size();
}

std::vector<engine::Ref<engine::Transform>> SkeletonDefinitionB::GetTransforms(const RestPoseSolver& mapping) const {
  const auto& bones = mapping.Bones();
  std::vector<engine::Ref<engine::Transform>> transforms;
  transforms.reserve(nodeIds_.size());
  for (const int32_t id : nodeIds_) {
    if (id < 0 || static_cast<std::size_t>(id) >= bones.size()) {
      throw IndexError("SkeletonDefinitionB: node id " + std::to_string(id) + " is not a bone of the rig");
    }
    transforms.push_back(bones[static_cast<std::size_t>(id)]);
  }
  return transforms;
}

std::vector<int32_t> SkeletonDefinitionB::CollectFingerBoneIds() const {
  std::vector<int32_t> ids;
  // Relies on the finger types being consecutive, FingerA1 to FingerB5. Ids are taken as stored,
  // without a range check and with duplicates kept.
  for (int32_t type = ToInt(JointType::FingerA1); type <= ToInt(JointType::FingerB5); ++type) {
    for (const JointMapEntry& entry : GetJointSlot(type)->Entries()) ids.push_back(entry.nodeIndex);
  }
  return ids;
}

std::vector<int32_t> SkeletonDefinitionB::CollectAllBoneIds() const {
  std::vector<int32_t> ids;
  for (const JointType type : kChainOrder) {
    for (const JointMapEntry& entry : GetJointSlot(type)->Entries()) ids.push_back(entry.nodeIndex);
  }
  return ids;
}

void SkeletonDefinitionB::ApplyRestPose(const RestPoseSolver& mapping) {
  // The list is a member so that its storage is reused by later calls; it must start empty because
  // positions are matched by push order.
  restWorlds_.clear();
  for (std::size_t i = 0; i < restLocals_.size(); ++i) {
    // Only -1 marks a root. Any other parent that is not earlier in the list makes at() throw
    // std::out_of_range before a transform is written.
    const int32_t p = parentPositions_[i];
    // Parents come before their children, so restWorlds_[p] already exists.
    const Matrix4x4 parent = p == -1 ? Matrix4x4::identity : restWorlds_.at(static_cast<std::size_t>(p));
    // Without rotation or scale, a root at height 1 and a child with local height 2 give the child
    // a world height of 3.
    restWorlds_.push_back(parent * restLocals_[i]);
  }
  WritePose(restWorlds_, mapping, nullptr);
}

void SkeletonDefinitionB::WritePose(std::span<const Matrix4x4> worlds, const RestPoseSolver& mapping,
                                    const std::vector<bool>* mask) {
  if (positionById_.size() != nodeIds_.size()) RebuildIdIndex();
  const auto& bones = mapping.Bones();
  const auto& parents = mapping.ParentIndices();
  // Maps a bone id to its definition position and checks it against both worlds and restLocals_,
  // so the loop below can index either list without further tests.
  auto positionOf = [&](int32_t id) {
    const int32_t k = PositionOfId(id);
    if (k < 0 || static_cast<std::size_t>(k) >= worlds.size() ||
        static_cast<std::size_t>(k) >= restLocals_.size()) {
      throw IndexError("SkeletonDefinitionB::WritePose: bone " + std::to_string(id) +
                       " has no definition position or world matrix");
    }
    return static_cast<std::size_t>(k);
  };
  // Checked before the loop, so a short mask leaves the rig unwritten; a bone that fails
  // positionOf throws inside the loop, after the earlier bones were posed.
  if (mask != nullptr && mask->size() < bones.size()) {
    throw IndexError("SkeletonDefinitionB::WritePose: the mask is shorter than the rig's bone list");
  }
  for (std::size_t b = 0; b < bones.size(); ++b) {
    const engine::Ref<engine::Transform>& t = bones[b];
    // Looked up for masked bones too, so they also need a definition position and a world matrix.
    const std::size_t k = positionOf(static_cast<int32_t>(b));
    Matrix4x4 local;
    if (mask != nullptr && (*mask)[b]) {
      local = restLocals_[k];
    } else {
      const int32_t p = parents[b];
      // The rig's parent, not the definition's: the transform's local pose is relative to it.
      const Matrix4x4 parent = p == -1 ? Matrix4x4::identity : worlds[positionOf(p)];
      // Undoes the parent's world matrix: unrotated and unscaled, a bone at height 3 under a
      // parent at height 1 gets local height 2.
      local = parent.inverse() * worlds[k];
    }
    // Locals come from worlds and not from the live transforms, so the order in which bones are
    // written does not affect the result, and a missing transform does not disturb its children.
    if (t) t->SetLocalPositionAndRotation(local.GetPosition(), local.rotation());
  }
}

std::string SkeletonDefinitionB::ToJson(bool prettyPrint) const {
  SharedFields fields;
  fields.name = name_;
  // Slots are converted to records by joint type, so the order of this loop has no effect on the
  // text.
  for (const JointType type : kChainOrder) fields.Slot(type) = JointSlotRecord::From(*GetJointSlot(type));
  fields.solverData = solverData_;
  return engine::JsonUtility::ToJson(fields, prettyPrint);
}

void SkeletonDefinitionB::FromJsonOverwrite(std::string_view json) {
  SharedFields fields;
  // The record is filled with the present values first, so that a name absent from the text writes
  // back what was already there.
  fields.name = name_;
  for (const JointType type : kChainOrder) fields.Slot(type) = JointSlotRecord::From(*GetJointSlot(type));
  // The text fills the definition's own solver data in place; a null there empties only the
  // field, not the definition.
  fields.solverData = solverData_;
  engine::JsonUtility::FromJsonOverwrite(json, fields);

  name_ = fields.name;
  // Entries are written into the existing slot objects, so slot pointers handed out earlier by
  // GetJointSlot refer to the updated slots.
  for (const JointType type : kChainOrder) fields.Slot(type).ApplyTo(*slots_[SlotIndex(type)]);
  if (fields.solverData) solverData_ = fields.solverData;
}

}  // namespace appweave
