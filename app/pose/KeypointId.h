#pragma once
// KeypointId: the 55-point body layout of the body solvers (not the skeleton definition's bone
// order): the trunk Pelvis, Spine1-4; the head chain Neck1, Neck2, Head; each arm clavicle,
// shoulder, elbow, wrist; each leg hip, knee, ankle, toe; five three-point fingers per hand. Side A
// holds the first keypoint of every left/right pair.
//
// Finger keypoints: side A = 25 + 3 f + d, side B = 40 + 3 f + d, f the finger (0 at the first),
// d the joint along it (0 at the hand, 2 at the tip).

#include <cstdint>

namespace appweave {

enum class KeypointId : int32_t {
  None = 0,
  ShoulderA = 1,
  ShoulderB = 2,
  ElbowA = 3,
  ElbowB = 4,
  WristA = 5,
  WristB = 6,
  HipA = 7,
  HipB = 8,
  KneeA = 9,
  KneeB = 10,
  AnkleA = 11,
  AnkleB = 12,
  Spine1 = 13,
  Spine2 = 14,
  Spine3 = 15,
  Spine4 = 16,
  Neck1 = 17,
  Neck2 = 18,
  Head = 19,
  ToeA = 20,
  ToeB = 21,
  ClavicleA = 22,
  ClavicleB = 23,
  Pelvis = 24,
  FingerA0_0 = 25,
  FingerA0_1,
  FingerA0_2,
  FingerA1_0,
  FingerA1_1,
  FingerA1_2,
  FingerA2_0,
  FingerA2_1,
  FingerA2_2,
  FingerA3_0,
  FingerA3_1,
  FingerA3_2,
  FingerA4_0,
  FingerA4_1,
  FingerA4_2,
  FingerB0_0 = 40,
  FingerB0_1,
  FingerB0_2,
  FingerB1_0,
  FingerB1_1,
  FingerB1_2,
  FingerB2_0,
  FingerB2_1,
  FingerB2_2,
  FingerB3_0,
  FingerB3_1,
  FingerB3_2,
  FingerB4_0,
  FingerB4_1,
  FingerB4_2,
};

constexpr int32_t ToInt(KeypointId id) { return static_cast<int32_t>(id); }

// The finger keypoint of side A (sideA) or B, finger 0-4, joint 0-2.
constexpr KeypointId FingerKeypoint(bool sideA, int finger, int joint) {
  return static_cast<KeypointId>((sideA ? 25 : 40) + 3 * finger + joint);
}

}  // namespace appweave
