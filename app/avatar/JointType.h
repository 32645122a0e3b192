// `JointType`: the seventeen joint types of an avatar. Types 1 to 16 each own one joint slot (a
// chain of rig bones); 0 is `None`. Side A holds types 1, 4 and 7 to 11, side B types 2, 5 and
// 12 to 16; the A and B members are mirrored pairs.
//
// Pure constants; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace appweave {

enum class JointType : int32_t {
  None = 0,
  LegA = 1,      // hangs from the trunk's first bone
  LegB = 2,      // hangs from the trunk's first bone
  Trunk = 3,     // its first bone is the root of a profile's compact bone list
  ArmA = 4,      // hangs from the trunk's last bone; its last bone is hand A
  ArmB = 5,      // hangs from the trunk's last bone; its last bone is hand B
  Head = 6,      // neck and head, hangs from the trunk's last bone
  FingerA1 = 7,  // thumb to little finger of hand A: 7 to 11
  FingerA2 = 8,
  FingerA3 = 9,
  FingerA4 = 10,
  FingerA5 = 11,
  FingerB1 = 12,  // thumb to little finger of hand B: 12 to 16
  FingerB2 = 13,
  FingerB3 = 14,
  FingerB4 = 15,
  FingerB5 = 16,
};

inline constexpr int32_t kJointSlotCount = 16;

constexpr int32_t ToInt(JointType type) { return static_cast<int32_t>(type); }
constexpr JointType ToJointType(int32_t value) { return static_cast<JointType>(value); }

// True for the values that own a slot (1 to 16).
constexpr bool HasJointSlot(int32_t value) { return value >= 1 && value <= kJointSlotCount; }

// The order in which the rig works through its chains: Trunk, Head, LegA, LegB, ArmA, ArmB,
// FingerA1 to FingerA5, FingerB1 to FingerB5. It is also the order of a bone-name alias table's
// sixteen chains.
inline constexpr std::array<JointType, kJointSlotCount> kChainOrder = {
    JointType::Trunk,    JointType::Head,     JointType::LegA,     JointType::LegB,
    JointType::ArmA,     JointType::ArmB,     JointType::FingerA1, JointType::FingerA2,
    JointType::FingerA3, JointType::FingerA4, JointType::FingerA5, JointType::FingerB1,
    JointType::FingerB2, JointType::FingerB3, JointType::FingerB4, JointType::FingerB5};

// Position of a joint type in kChainOrder (its alias-table chain); -1 for a value without slot.
constexpr int32_t ChainPosition(JointType type) {
  for (int32_t i = 0; i < kJointSlotCount; ++i) {
    if (kChainOrder[static_cast<std::size_t>(i)] == type) return i;
  }
  return -1;
}

}  // namespace appweave
