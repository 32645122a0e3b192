// `SkeletonDefinition`: the fixed 55-bone humanoid skeleton every pose of the application is
// expressed in. A pose is 55 local positions and 55 local rotations indexed by these bone
// indices, which follow the post-processor's "ViconFingers55" joint order, so a pose row of the
// application and a joint row of the post-processor name the same bone at the same index.
//
// Everything here is a compile-time constant: readers on any thread need no lock. Lists that
// mirror each other (left/right arm, leg and finger lists) are aligned position by position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/animation/HumanBodyBones.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

// A pair of bone indices; (-1, -1) stands for no pair where callers offer one.
struct BonePair {
  int32_t first = -1;
  int32_t second = -1;
};

class SkeletonDefinition {
 public:
  SkeletonDefinition() = delete;

  // ---- bone indices (standard parent in brackets) ----
  static constexpr int32_t Entity = 0;  // the root, no parent
  static constexpr int32_t Hips = 1;    // (0)
  static constexpr int32_t Spine = 2;   // (1)
  static constexpr int32_t Spine1 = 3;  // (2)
  static constexpr int32_t Spine2 = 4;  // (3)
  static constexpr int32_t Spine3 = 5;  // (4)
  static constexpr int32_t Neck = 6;    // (5)
  static constexpr int32_t Neck1 = 7;   // (6)
  static constexpr int32_t Head = 8;    // (7)
  static constexpr int32_t RightShoulder = 9;  // (5)
  static constexpr int32_t RightArm = 10;      // (9)
  static constexpr int32_t RightForeArm = 11;  // (10)
  static constexpr int32_t RightHand = 12;     // (11)
  // Right fingers hang from 12, three joints each, proximal first.
  static constexpr int32_t RightHandThumb1 = 13;
  static constexpr int32_t RightHandThumb2 = 14;
  static constexpr int32_t RightHandThumb3 = 15;
  static constexpr int32_t RightHandIndex1 = 16;
  static constexpr int32_t RightHandIndex2 = 17;
  static constexpr int32_t RightHandIndex3 = 18;
  static constexpr int32_t RightHandMiddle1 = 19;
  static constexpr int32_t RightHandMiddle2 = 20;
  static constexpr int32_t RightHandMiddle3 = 21;
  static constexpr int32_t RightHandRing1 = 22;
  static constexpr int32_t RightHandRing2 = 23;
  static constexpr int32_t RightHandRing3 = 24;
  static constexpr int32_t RightHandPinky1 = 25;
  static constexpr int32_t RightHandPinky2 = 26;
  static constexpr int32_t RightHandPinky3 = 27;
  static constexpr int32_t LeftShoulder = 28;  // (5)
  static constexpr int32_t LeftArm = 29;       // (28)
  static constexpr int32_t LeftForeArm = 30;   // (29)
  static constexpr int32_t LeftHand = 31;      // (30)
  // Left fingers hang from 31, in the order of the right hand.
  static constexpr int32_t LeftHandThumb1 = 32;
  static constexpr int32_t LeftHandThumb2 = 33;
  static constexpr int32_t LeftHandThumb3 = 34;
  static constexpr int32_t LeftHandIndex1 = 35;
  static constexpr int32_t LeftHandIndex2 = 36;
  static constexpr int32_t LeftHandIndex3 = 37;
  static constexpr int32_t LeftHandMiddle1 = 38;
  static constexpr int32_t LeftHandMiddle2 = 39;
  static constexpr int32_t LeftHandMiddle3 = 40;
  static constexpr int32_t LeftHandRing1 = 41;
  static constexpr int32_t LeftHandRing2 = 42;
  static constexpr int32_t LeftHandRing3 = 43;
  static constexpr int32_t LeftHandPinky1 = 44;
  static constexpr int32_t LeftHandPinky2 = 45;
  static constexpr int32_t LeftHandPinky3 = 46;
  static constexpr int32_t RightUpLeg = 47;    // (1)
  static constexpr int32_t RightLeg = 48;      // (47)
  static constexpr int32_t RightFoot = 49;     // (48)
  static constexpr int32_t RightToeBase = 50;  // (49)
  static constexpr int32_t LeftUpLeg = 51;     // (1)
  static constexpr int32_t LeftLeg = 52;       // (51)
  static constexpr int32_t LeftFoot = 53;      // (52)
  static constexpr int32_t LeftToeBase = 54;   // (53)
  // The number of bones; not a bone.
  static constexpr int32_t Count = 55;

  // The standard parent of each bone (-1 for Entity). The skeleton components take parents from
  // the rig's transform tree; this column describes the standard hierarchy (fixtures, the mapping
  // asset's parent list).
  static constexpr std::array<int32_t, 55> StandardParents{
      -1, 0,  1,  2,  3,  4,  5,  6,  7,                                      // 0-8
      5,  9,  10, 11,                                                          // 9-12
      12, 13, 14, 12, 16, 17, 12, 19, 20, 12, 22, 23, 12, 25, 26,              // 13-27
      5,  28, 29, 30,                                                          // 28-31
      31, 32, 33, 31, 35, 36, 31, 38, 39, 31, 41, 42, 31, 44, 45,              // 32-46
      1,  47, 48, 49, 1,  51, 52, 53};                                         // 47-54
  // The bone names, as the post-processor's table spells them ("Entity", "Hips", ...).
  static const std::array<std::string_view, 55> BoneNames;

  // ---- bone lists; the order is part of the meaning ----
  static constexpr std::array<int32_t, 8> TrunkChain{1, 2, 3, 4, 5, 6, 7, 8};
  static constexpr std::array<int32_t, 4> LeftArmChain{28, 29, 30, 31};
  static constexpr std::array<int32_t, 4> RightArmChain{9, 10, 11, 12};
  static constexpr std::array<int32_t, 4> LeftLegChain{51, 52, 53, 54};
  static constexpr std::array<int32_t, 4> RightLegChain{47, 48, 49, 50};
  // One chain a hand: the hand, then its middle finger's second and third bones; the studio's
  // bend indicators of the reference hands span it.
  static constexpr std::array<int32_t, 3> LeftHandChain{31, 39, 40};
  static constexpr std::array<int32_t, 3> RightHandChain{12, 20, 21};
  // 0, trunk, right arm, left arm, right leg, left leg: the post-processor's "Vicon25" order and
  // the IK rig's bone order (ascending, every parent before its children).
  static constexpr std::array<int32_t, 25> Body25{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                  28, 29, 30, 31, 47, 48, 49, 50, 51, 52, 53, 54};
  static constexpr std::array<int32_t, 15> LeftFingers{32, 33, 34, 35, 36, 37, 38, 39,
                                                       40, 41, 42, 43, 44, 45, 46};
  static constexpr std::array<int32_t, 15> RightFingers{13, 14, 15, 16, 17, 18, 19, 20,
                                                        21, 22, 23, 24, 25, 26, 27};
  static constexpr std::array<int32_t, 16> LeftHandWithFingers{31, 32, 33, 34, 35, 36, 37, 38,
                                                               39, 40, 41, 42, 43, 44, 45, 46};
  static constexpr std::array<int32_t, 16> RightHandWithFingers{12, 13, 14, 15, 16, 17, 18, 19,
                                                                20, 21, 22, 23, 24, 25, 26, 27};
  // Right hand with fingers, then left: the hand bone list of the hand inputs and bridges.
  static constexpr std::array<int32_t, 32> HandsWithFingers{
      12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
      31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
  // Right fingers, then left fingers; the finger quaternion tables are parallel to it.
  static constexpr std::array<int32_t, 30> Fingers{13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                   23, 24, 25, 26, 27, 32, 33, 34, 35, 36,
                                                   37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
  // 1, 3, 4, 5, 7, 8, left arm, right arm, left leg, right leg (no Entity, Spine or Neck).
  static constexpr std::array<int32_t, 22> Body22{1,  3,  4,  5,  7,  8,  28, 29, 30, 31, 9,
                                                  10, 11, 12, 51, 52, 53, 54, 47, 48, 49, 50};
  // Left hand first; within a hand thumb, index, middle, pinky, ring.
  static constexpr std::array<int32_t, 30> FingersRingLast{32, 33, 34, 35, 36, 37, 38, 39, 40, 44,
                                                           45, 46, 41, 42, 43, 13, 14, 15, 16, 17,
                                                           18, 19, 20, 21, 25, 26, 27, 22, 23, 24};
  // 1-54.
  static constexpr std::array<int32_t, 54> AllBonesButRoot = [] {
    std::array<int32_t, 54> bones{};
    for (int32_t i = 0; i < 54; ++i) bones[static_cast<size_t>(i)] = i + 1;
    return bones;
  }();

  // (LeftToeBase, RightToeBase).
  static constexpr BonePair ToePair{54, 50};

  // ---- finger quaternion tables, parallel to Fingers (0-14 right hand, 15-29 left hand) ----
  // Composed with the rig's rest rotation by the finger rest step of pose application.
  static const std::array<engine::Quaternion, 30> FingerRestCorrections;
  static const std::array<engine::Quaternion, 30> FingerPresetNeutral;  // all identity
  static const std::array<engine::Quaternion, 30> FingerPresetOne;
  static const std::array<engine::Quaternion, 30> FingerPresetTwo;

  // ---- lookups ----
  static constexpr int32_t kHandSlotCount = 36;
  // The slot (0-35) of the bone in the 36-slot arm-and-hand layout of the glove and hand data;
  // none for a bone without a slot (root, trunk, shoulders, legs) or an index outside 0-54.
  static std::optional<int32_t> HandSlot(int32_t bone);
  // The engine's humanoid bone of the skeleton bone; none when it has no counterpart (Entity,
  // Spine2, Neck1) or for an index outside 0-54.
  static std::optional<engine::HumanBodyBones> HumanBone(int32_t bone);
  static constexpr bool IsBone(int32_t bone) { return bone >= 0 && bone < Count; }
  // True for the 30 finger bones (13-27 and 32-46).
  static constexpr bool IsFinger(int32_t bone) { return (bone >= 13 && bone <= 27) || (bone >= 32 && bone <= 46); }
};

}  // namespace appweave
