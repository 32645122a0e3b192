// The joint-map check of RigProfileBaseB: before a profile is built, every chain of the definition
// must run down the definition's own hierarchy from the bone it hangs on, use no kind twice, give
// its limb kinds in the required order and, for a finger, hang below its hand. Chains are walked
// in the order 3, 6, 1, 2, 4, 5, 7 ... 16 so that each anchor is set before a chain needs it.
// The display texts and message parts are the rig binding's (app/avatar/RigBindingTexts.h).
#include <algorithm>
#include <cstddef>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigProfileBase.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Transform;

// Holds the state of one check. The anchors pelvis_, chest_, handA_ and handB_ start empty and are
// filled by TypeCheck as the walk goes on; an empty anchor means that no usable bone was found,
// and later chains read it that way. Nothing resets result_ or the anchors, so an object serves a
// single Run.
class JointMapCheck {
 public:
  JointMapCheck(const SkeletonDefinitionB& definition, const RestPoseSolver& mapping,
                std::vector<std::string>* messages)
      : definition_(definition), mapping_(mapping), messages_(messages) {}

  bool Run() {
    if (messages_ != nullptr) messages_->clear();
    for (const JointType type : kChainOrder) {
      const auto entries = definition_.GetJointSlot(type)->Entries();
      // The hierarchy result has to come first: for the trunk, TypeCheck uses it to decide whether
      // chest_ may be set, and the arm and head chains depend on that.
      const bool chainOk = HierarchyCheck(type, entries);
      DuplicateKindCheck(type, entries);
      TypeCheck(type, entries, chainOk);
    }
    return result_;
  }

 private:
  // The verdict drops even without a message list, so a caller passing null still gets the right
  // result.
  void Fail(std::string message) {
    result_ = false;
    if (messages_ != nullptr) messages_->push_back(std::move(message));
  }

  static std::string TypeName(JointType type) {
    // The name table starts at joint type 1, so type 3 reads element 2.
    return std::string(rig_texts::kJointTypeNames[static_cast<std::size_t>(ToInt(type) - 1)]);
  }

  static std::string NameOf(const Ref<Transform>& t) { return t.get() != nullptr ? t.get()->name() : std::string(); }

  Ref<Transform> BoneOf(const JointMapEntry& entry) const {
    const auto& bones = mapping_.Bones();
    // With 20 bones the ids 0 to 19 pass, while -1 and 20 throw. The exception ends the whole
    // check; messages already added stay in the caller's list.
    if (entry.nodeIndex < 0 || static_cast<std::size_t>(entry.nodeIndex) >= bones.size()) {
      throw IndexError("joint-map check: an entry names bone " + std::to_string(entry.nodeIndex) +
                       ", which the rig does not have");
    }
    return bones[static_cast<std::size_t>(entry.nodeIndex)];
  }

  // The anchor a chain of type hangs from; the trunk needs none (an empty pointer).
  const Ref<Transform>* AnchorOf(JointType type) const {
    switch (type) {
      case JointType::Trunk:
        return nullptr;
      case JointType::LegA:
      case JointType::LegB:
        return &pelvis_;
      case JointType::ArmA:
      case JointType::ArmB:
      case JointType::Head:
        return &chest_;
      default:
        return RigProfileBaseB::IsFirstHandFingerType(ToInt(type)) ? &handA_ : &handB_;
    }
  }

  // Each entry must lie below the one before it, the first below the chest (arms, head) or the
  // pelvis (every other type; the trunk's first entry is not tested). Returns the chain flag.
  bool HierarchyCheck(JointType type, std::span<const JointMapEntry> entries) {
    const Ref<Transform>* anchor = AnchorOf(type);
    // Without its anchor the whole chain is skipped, links between its own entries included, and
    // counts as unbroken. The cause has been reported by then, or, for a missing hand, is reported
    // by FingerCheck.
    if (anchor != nullptr && !*anchor) return true;
    const bool fromChest = type == JointType::ArmA || type == JointType::ArmB || type == JointType::Head;
    bool chainOk = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i == 0 && type == JointType::Trunk) continue;
      // For entries a, b, c this tests b against a and c against b. A finger's first entry is
      // compared with the pelvis here; FingerCheck compares it with the hand.
      const Ref<Transform> expected = i == 0 ? (fromChest ? chest_ : pelvis_) : BoneOf(entries[i - 1]);
      // After an empty trunk an arm can still supply a hand, so a finger chain gets past the
      // anchor test while pelvis_ is empty. Only its first link is skipped then.
      if (!expected) continue;
      const Ref<Transform> bone = BoneOf(entries[i]);
      if (RigProfileBaseB::IsAncestorInDefinition(expected, bone, definition_, mapping_)) continue;
      // The loop goes on after a broken link, because each link is judged by its direct
      // predecessor alone, so every break gets its own message.
      chainOk = false;
      Fail(std::string(rig_texts::kChainPrefix) + TypeName(type) + std::string(rig_texts::kTypeSeparator) +
           NameOf(expected) + std::string(rig_texts::kChainMiddle) + NameOf(bone) +
           std::string(rig_texts::kChainSuffix));
    }
    return chainOk;
  }

  void DuplicateKindCheck(JointType type, std::span<const JointMapEntry> entries) {
    seenKinds_.clear();
    for (const JointMapEntry& entry : entries) {
      // Inner entries may occur any number of times in a chain; only the other kinds must be
      // unique.
      if (entry.kind == JointEntryKind::Inner) continue;
      if (std::find(seenKinds_.begin(), seenKinds_.end(), entry.kind) == seenKinds_.end()) {
        seenKinds_.push_back(entry.kind);
        continue;
      }
      // Each further occurrence is reported, so a kind used three times gives two messages.
      Fail(std::string(rig_texts::kRepeatPrefix) + TypeName(type) + std::string(rig_texts::kTypeSeparator) +
           std::string(RigProfileBase::EntryKindName(entry.kind)) + std::string(rig_texts::kRepeatSuffix));
    }
  }

  // The limb's kinds must appear in the order of RequiredKinds (completeness is not tested); the
  // scan ends at the first failure.
  void KindOrderCheck(JointType type, std::span<const JointMapEntry> entries) {
    const std::vector<int32_t> required = RigProfileBaseB::RequiredKinds(ToInt(type));
    // Starting at -1 lets position 0 pass as the first one.
    int32_t last = -1;
    for (const JointMapEntry& entry : entries) {
      if (entry.kind == JointEntryKind::Inner) continue;
      const auto it = std::find(required.begin(), required.end(), entry.kind);
      // A kind that the limb does not list gets -1, which can never exceed last, so it fails like
      // a misplaced one.
      const int32_t position = it == required.end() ? -1 : static_cast<int32_t>(it - required.begin());
      // For a leg, kinds 2, 4 have positions 1 and 3 and pass; kinds 3, 2 have positions 2 and 1
      // and fail at the second. A repeated kind fails too, since its position equals last, and so
      // is reported here as well as by DuplicateKindCheck.
      if (position > last) {
        last = position;
        continue;
      }
      std::string names;
      // The message starts at the second required kind; the leading 0 is left out of the names.
      for (std::size_t k = 1; k < required.size(); ++k) {
        if (k > 1) names += rig_texts::kOrderSeparator;
        names += RigProfileBase::EntryKindName(required[k]);
      }
      Fail(std::string(rig_texts::kOrderPrefix) + TypeName(type) + std::string(rig_texts::kOrderMiddle) + names +
           std::string(rig_texts::kOrderSuffix));
      return;
    }
  }

  void TypeCheck(JointType type, std::span<const JointMapEntry> entries, bool chainOk) {
    switch (type) {
      case JointType::Trunk:
        if (entries.empty()) {
          Fail(std::string(rig_texts::kEmptyTrunk));
          return;
        }
        // Set even when the trunk chain is broken, so that the legs are still checked against a
        // pelvis.
        pelvis_ = BoneOf(entries.front());
        // A broken trunk leaves chest_ empty, which makes HierarchyCheck pass over the arms and
        // the head instead of testing them against a doubtful bone. A trunk of one entry gives the
        // same bone for both anchors.
        if (chainOk) chest_ = BoneOf(entries.back());
        return;
      case JointType::Head:
        return;
      case JointType::LegA:
      case JointType::LegB:
        KindOrderCheck(type, entries);
        return;
      case JointType::ArmA:
      case JointType::ArmB:
        KindOrderCheck(type, entries);
        // The last entry is taken as the hand whatever the arm's own checks found, so finger
        // problems still show up in the same run. An empty arm leaves the hand empty.
        if (!entries.empty()) (type == JointType::ArmA ? handA_ : handB_) = BoneOf(entries.back());
        return;
      default:
        FingerCheck(type, entries);
        return;
    }
  }

  void FingerCheck(JointType type, std::span<const JointMapEntry> entries) {
    // A finger chain may be absent; this is no failure, even when the hand is missing too.
    if (entries.empty()) return;
    const bool firstHand = RigProfileBaseB::IsFirstHandFingerType(ToInt(type));
    const Ref<Transform>& hand = firstHand ? handA_ : handB_;
    const std::string finger(RigProfileBase::FingerName(type));
    if (!hand) {
      Fail(std::string(rig_texts::kNoHandPrefix) + finger +
           std::string(firstHand ? rig_texts::kNoHandA : rig_texts::kNoHandB));
      return;
    }
    // Testing the first entry is enough, as HierarchyCheck has already tested the links from there
    // down.
    if (RigProfileBaseB::IsAncestorInDefinition(hand, BoneOf(entries.front()), definition_, mapping_)) return;
    Fail(std::string(firstHand ? rig_texts::kHandAPrefix : rig_texts::kHandBPrefix) + NameOf(hand) +
         std::string(rig_texts::kHandMiddle) + finger + std::string(rig_texts::kHandSuffix));
  }

  const SkeletonDefinitionB& definition_;
  const RestPoseSolver& mapping_;
  std::vector<std::string>* messages_;
  bool result_ = true;
  Ref<Transform> pelvis_;
  Ref<Transform> chest_;
  Ref<Transform> handA_;
  Ref<Transform> handB_;
  std::vector<int32_t> seenKinds_;
};

}  // namespace

bool RigProfileBaseB::ValidateJointMap(const SkeletonDefinitionB& definition, const RestPoseSolver& mapping,
                                       std::vector<std::string>* messages) {
  // A fresh checker for each call keeps anchors and verdict of one definition from reaching the
  // next.
  return JointMapCheck(definition, mapping, messages).Run();
}

int32_t RigProfileBaseB::DefinitionIndexOfTransform(const engine::Ref<engine::Transform>& bone,
                                                    const SkeletonDefinitionB& definition,
                                                    const RestPoseSolver& mapping) {
  // Two lookups in a row: transform to bone id, then bone id to definition position.
  const int32_t position = definition.PositionOfId(mapping.IndexOfTransform(bone));
  if (position < 0) {
    throw IndexError("joint-map check: bone " + (bone.get() != nullptr ? bone.get()->name() : std::string()) +
                     " has no place in the definition");
  }
  return position;
}

bool RigProfileBaseB::IsAncestorInDefinition(const engine::Ref<engine::Transform>& ancestor,
                                             const engine::Ref<engine::Transform>& bone,
                                             const SkeletonDefinitionB& definition, const RestPoseSolver& mapping) {
  const int32_t target = DefinitionIndexOfTransform(ancestor, definition, mapping);
  const auto& parents = definition.ParentPositions();
  // The walk starts at the bone's parent, so a bone does not match itself. With parents -1, 0, 1,
  // 1, the bone at 3 visits 1 and 0: position 0 is an ancestor, position 2 is not.
  int32_t q = parents.at(static_cast<std::size_t>(DefinitionIndexOfTransform(bone, definition, mapping)));
  // Parent positions decrease, so the walk ends within the position count.
  for (std::size_t steps = 0; q >= 0 && static_cast<std::size_t>(q) < parents.size() && steps <= parents.size();
       ++steps) {
    if (q == target) return true;
    q = parents[static_cast<std::size_t>(q)];
  }
  return false;
}

std::vector<int32_t> RigProfileBaseB::RequiredKinds(int32_t type) {
  // The list is the one RigProfileBase keeps, so a change there also changes what KindOrderCheck
  // accepts and names in its message.
  return RigProfileBase::ExpectedEntryKinds(ToJointType(type));
}

}  // namespace appweave
