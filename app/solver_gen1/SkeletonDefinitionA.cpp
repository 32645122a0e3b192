/*
 * Holds a skeleton's rest pose and its sixteen joint slots, and converts them between import data,
 * rig order and JSON. SetupDefinition first fits the rest matrices to the rig; ApplySetupIfFlagged
 * can then derive a copy with a corrected rest pose, and ApplyRestPose writes the matrices to the
 * transforms. Bones are matched by index throughout, so these steps rely on the matrices being in
 * rig order. The constructor fills each slot pointer, which lets later methods dereference slots
 * without a check.
 */
#include "app/solver_gen1/SkeletonDefinitionA.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/foundation/Errors.h"
#include "app/pose/JointSlotRecord.h"
#include "app/pose/JointTypeNames.h"
#include "app/solver_gen1/Gen1Texts.h"
#include "app/solver_gen1/MirrorSetupStage.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::JsonField;

// The serialised form of a slot: its five fields under their own names.
// The fields both generations' definitions share.
struct DefinitionText {
  std::string name;
  std::shared_ptr<SolverDataC> solverData;

  static constexpr auto JsonFields() {
    using T = DefinitionText;
    return std::tuple{JsonField("name", &T::name),           JsonField("slot1", &T::s1),
                      JsonField("slot2", &T::s2),           JsonField("slot3", &T::s3),
                      JsonField("slot4", &T::s4),           JsonField("slot5", &T::s5),
                      JsonField("slot6", &T::s6),           JsonField("slot7", &T::s7),
                      JsonField("slot8", &T::s8),           JsonField("slot9", &T::s9),
                      JsonField("slot10", &T::s10),         JsonField("slot11", &T::s11),
                      JsonField("slot12", &T::s12),         JsonField("slot13", &T::s13),
                      JsonField("slot14", &T::s14),         JsonField("slot15", &T::s15),
                      JsonField("slot16", &T::s16),         JsonField("solverData", &T::solverData)};
  }
  JointSlotRecord s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16;
  // Valid for types 1 to 16 only; the index isn't checked, and the callers loop over exactly that
  // range.
  JointSlotRecord* Slot(int32_t type) {
    JointSlotRecord* all[16] = {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8, &s9, &s10, &s11, &s12, &s13, &s14, &s15, &s16};
    return all[type - 1];
  }
};

// Compares in order, so the same entries in another sequence count as different. Weights must
// match exactly, and a NaN weight differs even from itself.
bool EntriesDiffer(std::span<const JointMapEntry> a, std::span<const JointMapEntry> b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].nodeIndex != b[i].nodeIndex || a[i].keypoint != b[i].keypoint || !(a[i].weight == b[i].weight) ||
        a[i].kind != b[i].kind) {
      return true;
    }
  }
  return false;
}

}  // namespace

SkeletonDefinitionA::SkeletonDefinitionA(const SkeletonDefinitionA* other)
    : options_(std::make_shared<SkeletonOptions>()) {
  // Slots are created before the early return, so an empty definition has them too.
  for (auto& slot : slots_) slot = std::make_shared<JointSlot>();
  if (other == nullptr) return;
  complete_ = other->complete_;
  name_ = other->name_;
  restMatrices_ = other->restMatrices_;
  importOrder_ = other->importOrder_;
  importParents_ = other->importParents_;
  importLocals_ = other->importLocals_;
  nodeNames_ = other->nodeNames_;
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i]->SetEntries({other->slots_[i]->Entries().begin(), other->slots_[i]->Entries().end()});
  }
  if (other->solverData_) solverData_ = other->solverData_->Clone();
  // When the other definition has no options, the copy keeps the fresh ones made above. Otherwise
  // they travel through JSON into a new object, so later edits to one definition's options don't
  // reach the other.
  if (other->options_) {
    auto options = std::make_shared<SkeletonOptions>();
    engine::JsonUtility::FromJsonOverwrite(engine::JsonUtility::ToJson(*other->options_), *options);
    options_ = options;
  }
  for (const JointSlotLink& link : other->slotOverrides_) {
    slotOverrides_.push_back(JointSlotLink{link.jointType, link.slot ? link.slot->Clone() : nullptr});
  }
}

std::shared_ptr<SkeletonDefinitionA> SkeletonDefinitionA::FromBinding(const RestPoseSolver& rig) {
  auto definition = std::make_shared<SkeletonDefinitionA>();
  definition->name_ = rig.gameObject() ? rig.gameObject()->name() : std::string();
  definition->restMatrices_ = rig.LocalMatrices();
  definition->nodeNames_ = rig.BoneNamesJoined();
  definition->solverData_ = SolverDataC::CreateDefault();
  definition->options_->alignLegs = definition->options_->alignArms = definition->options_->alignHands = true;
  return definition;
}

std::shared_ptr<SkeletonDefinitionA> SkeletonDefinitionA::Create(const SkeletonDefinitionA* definition) {
  return std::make_shared<SkeletonDefinitionA>(definition);
}

std::shared_ptr<SkeletonDefinitionA> SkeletonDefinitionA::CreateFromObject(const SkeletonDefinitionA& definition) {
  auto result = Create(&definition);
  // Overrides are applied in list order, so a later one for the same joint type wins. An override
  // without a slot empties the joint's entries.
  for (const JointSlotLink& link : definition.slotOverrides_) {
    const auto slot = result->GetJointSlot(link.jointType);
    if (!slot) throw IndexError("SkeletonDefinitionA: override of joint type " + std::to_string(link.jointType));
    const auto entries = link.slot ? link.slot->Entries() : std::span<const JointMapEntry>();
    slot->SetEntries({entries.begin(), entries.end()});
  }
  return result;
}

std::shared_ptr<IJointSlot> SkeletonDefinitionA::GetJointSlot(int32_t jointType) const {
  if (jointType < 1 || jointType > 16) return nullptr;
  return slots_[static_cast<size_t>(jointType - 1)];
}

void SkeletonDefinitionA::SetSolverData(std::shared_ptr<ISolverDataC> data) {
  auto gen1 = std::dynamic_pointer_cast<SolverDataC>(data);
  // A failed cast and null input both leave gen1 null; testing data tells them apart. Null is
  // accepted and clears the solver data.
  if (data && !gen1) throw InvalidDataError("SkeletonDefinitionA: not first-generation solver data");
  solverData_ = std::move(gen1);
}

bool SkeletonDefinitionA::PrefersGeneration2() const {
  if (!options_) throw InvalidOperationError("SkeletonDefinitionA: no options");
  return !options_->AnySwitch();
}

std::shared_ptr<ISkeletonDefinitionA> SkeletonDefinitionA::ApplySetupIfFlagged(RestPoseSolver& rig) {
  // Without a switch the caller gets this same object, not a copy, and the definition must already
  // be owned by a shared_ptr for that to work.
  if (!options_ || !options_->AnySwitch()) return shared_from_this();
  // The corrected pose goes into a copy, so this definition keeps its original rest matrices. The
  // rig needs a parent index for each rest matrix, so SetupDefinition should have matched the
  // counts before.
  auto result = Create(this);
  result->restMatrices_ = MirrorSetupStage::Run(*this, rig.ParentIndices(), *options_).matrices;
  return result;
}

void SkeletonDefinitionA::SetupDefinition(const RestPoseSolver& rig) {
  const size_t n = rig.Bones().size();
  const auto& rigParents = rig.ParentIndices();
  // Matching counts leave the rest matrices untouched, and the import lists are just dropped at
  // the end.
  if (n != restMatrices_.size()) {
    if (importLocals_.size() != n || importParents_.size() != n) {
      engine::Debug::LogError(std::string(gen1_texts::kImportMismatch) + name_);
      restMatrices_ = rig.LocalMatrices();
    } else {
      // The import order must hold each index from 0 to n - 1 exactly once. Otherwise the scatter
      // into byRig below could write out of range or leave a bone unset.
      std::vector<int32_t> sorted = importOrder_;
      std::sort(sorted.begin(), sorted.end());
      bool permutation = sorted.size() == n;
      for (size_t i = 0; permutation && i < n; ++i) permutation = sorted[i] == static_cast<int32_t>(i);
      bool parentsFirst = true;
      bool reordered = false;
      for (size_t i = 0; permutation && i < n; ++i) {
        const int32_t p = importParents_[i];
        // Each parent must be -1 or come before its child, because the world pass reads world[p]
        // while the list is still growing.
        parentsFirst = parentsFirst && p >= -1 && p < static_cast<int32_t>(i);
        reordered = reordered || importOrder_[i] != static_cast<int32_t>(i) || p != rigParents[i];
      }
      if (permutation && parentsFirst && reordered) {
        std::vector<Matrix4x4> world;
        for (size_t i = 0; i < n; ++i) {
          const int32_t p = importParents_[i];
          world.push_back((p == -1 ? Matrix4x4::identity : world[static_cast<size_t>(p)]) * importLocals_[i]);
        }
        std::vector<Matrix4x4> byRig(n);
        // importOrder_[i] is the rig index of import bone i. With the order {0, 2, 1}, import bone
        // 1 lands at rig bone 2.
        for (size_t i = 0; i < n; ++i) byRig[static_cast<size_t>(importOrder_[i])] = world[i];
        restMatrices_.clear();
        for (size_t k = 0; k < n; ++k) {
          const int32_t p = rigParents[k];
          // Locals are rebuilt against the rig's parents, which may differ from the import's, so
          // each bone keeps its imported global pose under the new hierarchy.
          restMatrices_.push_back((p == -1 ? Matrix4x4::identity : byRig[static_cast<size_t>(p)]).inverse() * byRig[k]);
        }
        engine::Debug::LogWarning(std::string(gen1_texts::kImportReordered) + name_);
      } else {
        // Taken index by index, both when the import already agrees with the rig and when its
        // order or parents fail the checks above.
        restMatrices_ = importLocals_;
      }
    }
  }
  importOrder_.clear();
  importParents_.clear();
  importLocals_.clear();
}

int32_t SkeletonDefinitionA::FindJointBone(int32_t type, int32_t keypoint) const {
  const auto slot = GetJointSlot(type);
  if (!slot) throw IndexError("SkeletonDefinitionA::FindJointBone: joint type " + std::to_string(type));
  const auto& links = RigMappingAsset::Instance().GetJointEntry(type).Links();
  // Finds the keypoint's place in the joint type's link list; a stays -1 when it isn't listed.
  int32_t a = -1;
  for (size_t i = 0; i < links.size(); ++i) {
    if (links[i].Keypoint() == keypoint) {
      a = static_cast<int32_t>(i);
      break;
    }
  }
  for (const JointMapEntry& e : slot->Entries()) {
    // An entry sits between its keypoint and the next one by weight, so a bone lies on a keypoint
    // at weight 0 there or at weight 1 on the one before. With links 5, 6, an entry {keypoint 5,
    // weight 1} answers a search for 6. The test a >= 1 keeps the first link from reading before
    // the list. The first matching entry wins.
    if ((e.keypoint == keypoint && e.weight <= 0.0001f) ||
        (a >= 1 && e.keypoint == links[static_cast<size_t>(a - 1)].Keypoint() && e.weight >= 0.9999f)) {
      return e.nodeIndex;
    }
  }
  return -1;
}

void SkeletonDefinitionA::ApplyRestPose(const RestPoseSolver& rig) const {
  const auto& bones = rig.Bones();
  // Stops at the shorter list and skips null bones. Scale in the matrices isn't written.
  for (size_t i = 0; i < bones.size() && i < restMatrices_.size(); ++i) {
    if (bones[i]) bones[i]->SetLocalPositionAndRotation(restMatrices_[i].GetPosition(), restMatrices_[i].rotation());
  }
}

std::vector<engine::Ref<engine::Transform>> SkeletonDefinitionA::GetChangedTransforms(
    const SkeletonDefinitionA& other, const RestPoseSolver& rig) const {
  std::vector<engine::Ref<engine::Transform>> changed;
  const auto& bones = rig.Bones();
  for (size_t i = 0; i < restMatrices_.size() && i < other.restMatrices_.size() && i < bones.size(); ++i) {
    const Matrix4x4& a = restMatrices_[i];
    const Matrix4x4& b = other.restMatrices_[i];
    // The absolute value is needed because q and -q are the same rotation. A dot of 0.9999 comes
    // out as about 1.6 degrees, which counts as changed.
    const float dot = std::fabs(engine::Quaternion::Dot(a.rotation(), b.rotation()));
    const float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::fmin(dot, 1.0f)) * 57.29578f;
    if ((a.GetPosition() - b.GetPosition()).sqrMagnitude() > 1e-4f || angle > 0.1f) changed.push_back(bones[i]);
  }
  return changed;
}

std::vector<int32_t> SkeletonDefinitionA::CollectNodeIdsA() const {
  std::vector<int32_t> ids;
  for (int32_t type = 7; type <= 16; ++type) {
    // A bone used by several entries appears once for each of them.
    for (const JointMapEntry& e : slots_[static_cast<size_t>(type - 1)]->Entries()) ids.push_back(e.nodeIndex);
  }
  return ids;
}

std::vector<int32_t> SkeletonDefinitionA::CollectNodeIdsB() const {
  std::vector<int32_t> ids;
  for (const int32_t type : kSlotOrder) {
    for (const JointMapEntry& e : slots_[static_cast<size_t>(type - 1)]->Entries()) ids.push_back(e.nodeIndex);
  }
  return ids;
}

std::vector<std::string> SkeletonDefinitionA::GetChangedSlotNames(const SkeletonDefinitionA& other) const {
  std::vector<std::string> names;
  for (const int32_t type : kSlotOrder) {
    const auto i = static_cast<size_t>(type - 1);
    if (EntriesDiffer(slots_[i]->Entries(), other.slots_[i]->Entries())) {
      names.push_back(JointTypeNames::Get(ToJointType(type)));
    }
  }
  return names;
}

std::string SkeletonDefinitionA::ToJson() const {
  // Only the name, slots and solver data are written; rest matrices, options and slot overrides
  // aren't part of the text.
  DefinitionText text;
  text.name = name_;
  for (int32_t type = 1; type <= 16; ++type) {
    const JointSlot& slot = *slots_[static_cast<size_t>(type - 1)];
    *text.Slot(type) = JointSlotRecord::From(slot);
  }
  text.solverData = solverData_;
  return engine::JsonUtility::ToJson(text);
}

void SkeletonDefinitionA::FromJsonOverwrite(std::string_view json) {
  DefinitionText text;
  text.name = name_;
  for (int32_t type = 1; type <= 16; ++type) {
    // Current entries are loaded first, so a slot missing from the json gets its own entries back
    // when the records are applied below.
    const auto entries = slots_[static_cast<size_t>(type - 1)]->Entries();
    text.Slot(type)->entries.assign(entries.begin(), entries.end());
  }
  engine::JsonUtility::FromJsonOverwrite(json, text);
  name_ = text.name;
  for (int32_t type = 1; type <= 16; ++type) {
    text.Slot(type)->ApplyTo(*slots_[static_cast<size_t>(type - 1)]);
  }
  // text.solverData starts out null, so json without solver data leaves the current data in place.
  if (text.solverData) solverData_ = text.solverData;
}

}  // namespace appweave
