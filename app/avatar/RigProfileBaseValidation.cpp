// The joint-slot check of RigProfileBase: every chain runs down the rig's hierarchy from the bone
// it hangs on, no entry kind repeats inside a slot, limb slots carry their kinds in anatomical
// order and each finger hangs below its hand. Bones are never matched by name here; names are
// read only to word the messages.
#include <algorithm>
#include <cstddef>
#include <string>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigBindingTexts.h"
#include "app/avatar/RigProfileBase.h"

namespace appweave {
namespace {

// Cannot clash with a real bone id, because BoneIdsValid rejects negative ids before any id is
// stored.
constexpr int32_t kUnset = -1;

// Runs the tests slot by slot and carries what later slots need: the trunk's ends and the two
// hands. The trunk must therefore be visited before the limbs, and each arm before its fingers. A
// failure is recorded without ending the run, so one pass can collect several messages. The object
// refers to the rig's lists and must not outlive the rig.
class SlotCheck {
 public:
  SlotCheck(const RestPoseSolver& rig, std::vector<std::string>* report)
      : bones_(rig.Bones()), parents_(rig.ParentIndices()), report_(report) {}

  bool Run(const ISkeletonDefinitionA& definition) {
    for (const JointType type : kChainOrder) {
      const auto slot = definition.GetJointSlot(ToInt(type));
      // A missing slot is treated as an empty one, which by itself fails only for the trunk.
      const std::span<const JointMapEntry> entries =
          slot ? slot->Entries() : std::span<const JointMapEntry>();
      // Skipping also leaves this slot's trunk or hand ids unset. Later chains that hang on them
      // then skip their chain test, and a finger with entries reports a missing hand.
      if (!BoneIdsValid(type, entries)) continue;
      const bool chainOk = ChainTest(type, entries);
      KindTest(type, entries);
      TypeStep(type, entries, chainOk);
    }
    return result_;
  }

 private:
  // Works without a report, as Bind calls it: the result still turns false and only the message is
  // dropped.
  void Fail(std::string message) {
    result_ = false;
    if (report_ != nullptr) report_->push_back(std::move(message));
  }

  static std::string TypeText(JointType type) {
    return std::string(rig_texts::kJointTypeNames[static_cast<std::size_t>(ToInt(type) - 1)]);
  }

  std::string BoneName(int32_t id) const {
    const engine::Transform* t = bones_[static_cast<std::size_t>(id)].get();
    return t != nullptr ? t->name() : std::string();
  }

  // An entry naming a bone outside the rig (a definition made for another rig) fails the slot
  // with one message; the slot's other tests are skipped, as they would read outside the rig.
  bool BoneIdsValid(JointType type, std::span<const JointMapEntry> entries) {
    for (const JointMapEntry& entry : entries) {
      if (entry.nodeIndex < 0 || static_cast<std::size_t>(entry.nodeIndex) >= bones_.size()) {
        Fail(std::string(rig_texts::kBadBoneIdPrefix) + TypeText(type) +
             std::string(rig_texts::kBadBoneIdSuffix));
        return false;
      }
    }
    return true;
  }

  // True when ancestor lies strictly above bone in the rig's parent chain.
  bool IsStrictAncestor(int32_t ancestor, int32_t bone) const {
    // Starting at the parent means a bone is not its own ancestor, so the same bone twice in a row
    // breaks a chain. With parents {-1, 0, 1}, bone 0 is above bone 2 by way of bone 1.
    int32_t q = parents_[static_cast<std::size_t>(bone)];
    // Parents precede children, so the walk ends within the bone count.
    for (std::size_t steps = 0; q >= 0 && steps < parents_.size(); ++steps) {
      if (q == ancestor) return true;
      q = parents_[static_cast<std::size_t>(q)];
    }
    return false;
  }

  // Tests the first entry against the bone the chain hangs on and each later entry against the one
  // before it. Any strict ancestor will do, so a chain may pass over rig bones between two
  // entries.
  bool ChainTest(JointType type, std::span<const JointMapEntry> entries) {
    const bool hangsFromTrunkEnd =
        type == JointType::ArmA || type == JointType::ArmB || type == JointType::Head;
    // Legs and fingers keep this default. For a finger it only proves that the chain lies below
    // the trunk root; FingerStep tests the hand.
    int32_t firstReference = trunkRoot_;
    bool runs = true;
    if (type == JointType::Trunk) {
      firstReference = kUnset;
    } else if (hangsFromTrunkEnd) {
      runs = trunkEnd_ != kUnset;
      firstReference = trunkEnd_;
    } else if (type == JointType::LegA || type == JointType::LegB) {
      runs = trunkRoot_ != kUnset;
    } else {
      runs = (RigProfileBase::IsFingerJointA(type) ? handA_ : handB_) != kUnset;
    }
    // True here means untested. An unset trunk id comes from a trunk that has already failed, and
    // an unset hand is reported by FingerStep.
    if (!runs) return true;

    bool chainOk = true;
    for (std::size_t j = 0; j < entries.size(); ++j) {
      const int32_t reference = j == 0 ? firstReference : entries[j - 1].nodeIndex;
      if (reference == kUnset || !bones_[static_cast<std::size_t>(reference)]) continue;
      if (!IsStrictAncestor(reference, entries[j].nodeIndex)) {
        chainOk = false;
        Fail(std::string(rig_texts::kChainPrefix) + TypeText(type) +
             std::string(rig_texts::kTypeSeparator) + BoneName(reference) +
             std::string(rig_texts::kChainMiddle) + BoneName(entries[j].nodeIndex) +
             std::string(rig_texts::kChainSuffix));
      }
    }
    return chainOk;
  }

  // Inner may occur any number of times. Kinds 2, 0, 2 give one failure, and 2, 2, 2 give two, one
  // for each repeat.
  void KindTest(JointType type, std::span<const JointMapEntry> entries) {
    seenKinds_.clear();
    for (const JointMapEntry& entry : entries) {
      if (entry.kind == JointEntryKind::Inner) continue;
      if (std::find(seenKinds_.begin(), seenKinds_.end(), entry.kind) == seenKinds_.end()) {
        seenKinds_.push_back(entry.kind);
        continue;
      }
      Fail(std::string(rig_texts::kRepeatPrefix) + TypeText(type) +
           std::string(rig_texts::kTypeSeparator) +
           std::string(RigProfileBase::EntryKindName(entry.kind)) +
           std::string(rig_texts::kRepeatSuffix));
    }
  }

  void KindOrderStep(JointType type, std::span<const JointMapEntry> entries) {
    const std::vector<int32_t> allowed = RigProfileBase::ExpectedEntryKinds(type);
    int32_t last = -1;
    for (const JointMapEntry& entry : entries) {
      if (entry.kind == JointEntryKind::Inner) continue;
      const auto it = std::find(allowed.begin(), allowed.end(), entry.kind);
      const int32_t position = it == allowed.end() ? -1 : static_cast<int32_t>(it - allowed.begin());
      // Places in the allowed list must rise strictly, though kinds may be absent. For an arm the
      // list is 0, 5, 2, 3: kinds 5, 2, 3 have places 1, 2, 3 and pass, while 2 followed by 5 goes
      // from 2 to 1 and fails. A kind not in the list gets -1, which never exceeds last.
      if (position > last) {
        last = position;
        continue;
      }
      std::string message = std::string(rig_texts::kOrderPrefix) + TypeText(type) +
                            std::string(rig_texts::kOrderMiddle);
      bool first = true;
      for (const int32_t kind : allowed) {
        if (kind == JointEntryKind::Inner) continue;
        if (!first) message += rig_texts::kOrderSeparator;
        message += RigProfileBase::EntryKindName(kind);
        first = false;
      }
      Fail(message + std::string(rig_texts::kOrderSuffix));
      // One message names the whole expected order, so further misplaced kinds in the slot add
      // nothing.
      return;
    }
  }

  void TypeStep(JointType type, std::span<const JointMapEntry> entries, bool chainOk) {
    switch (type) {
      case JointType::Trunk:
        if (entries.empty()) {
          Fail(std::string(rig_texts::kEmptyTrunk));
          return;
        }
        trunkRoot_ = entries.front().nodeIndex;
        // A broken trunk chain still gives the legs a root to be tested against, but leaves the
        // end unset, so arms and head skip their chain test.
        if (chainOk) trunkEnd_ = entries.back().nodeIndex;
        return;
      case JointType::Head:
        return;
      case JointType::LegA:
      case JointType::LegB:
        KindOrderStep(type, entries);
        return;
      case JointType::ArmA:
      case JointType::ArmB:
        KindOrderStep(type, entries);
        // The arm's last entry counts as the hand whatever its kind, and is stored even when the
        // kind order failed, so the fingers can still be tested.
        if (!entries.empty()) (type == JointType::ArmA ? handA_ : handB_) = entries.back().nodeIndex;
        return;
      default:
        FingerStep(type, entries);
        return;
    }
  }

  void FingerStep(JointType type, std::span<const JointMapEntry> entries) {
    if (entries.empty()) return;
    const bool sideA = RigProfileBase::IsFingerJointA(type);
    const int32_t hand = sideA ? handA_ : handB_;
    const std::string finger(RigProfileBase::FingerName(type));
    if (hand == kUnset) {
      Fail(std::string(rig_texts::kNoHandPrefix) + finger +
           std::string(sideA ? rig_texts::kNoHandA : rig_texts::kNoHandB));
      return;
    }
    // Only the first entry is compared with the hand; ChainTest has already tied the others to it.
    if (IsStrictAncestor(hand, entries.front().nodeIndex)) return;
    Fail(std::string(sideA ? rig_texts::kHandAPrefix : rig_texts::kHandBPrefix) + BoneName(hand) +
         std::string(rig_texts::kHandMiddle) + finger + std::string(rig_texts::kHandSuffix));
  }

  const std::vector<engine::Ref<engine::Transform>>& bones_;
  const std::vector<int32_t>& parents_;
  std::vector<std::string>* report_;
  bool result_ = true;
  int32_t trunkRoot_ = kUnset;
  int32_t trunkEnd_ = kUnset;
  int32_t handA_ = kUnset;
  int32_t handB_ = kUnset;
  // A member so that its storage is reused from slot to slot; KindTest clears it on entry.
  std::vector<int32_t> seenKinds_;
};

}  // namespace

bool RigProfileBase::ValidateJointSlots(const ISkeletonDefinitionA& definition,
                                        const RestPoseSolver& rig,
                                        std::vector<std::string>* report) {
  if (report != nullptr) report->clear();
  return SlotCheck(rig, report).Run(definition);
}

}  // namespace appweave
