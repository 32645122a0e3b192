// `RigChainLayout`: which keypoint sits at each position of every joint type's chain, and which
// entry kind the tables profile's binding gives that position. Position 0 is the chain's first
// transform, nearest the body's root. Every keypoint 1 to 54 occurs exactly once.
//
// It is the one table from which the tables profile's keypoint lookups, its binding and the plain
// profile's hierarchy building are derived. Compile-time constants; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/avatar/JointType.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"

namespace appweave {

struct ChainLayoutPoint {
  int32_t keypoint = 0;
  int32_t kind = JointEntryKind::Inner;
};

struct ChainLayout {
  JointType type = JointType::None;
  int32_t length = 0;  // positions the table fills (5 trunk, 4 legs and arms, 3 head and fingers)
  std::array<ChainLayoutPoint, 5> points{};
};

// Where a keypoint sits: its joint type and its position in that chain.
struct KeypointPlace {
  JointType type = JointType::None;
  int32_t position = -1;
};

// In kChainOrder (the order of a bone-name alias table's chains).
inline constexpr std::array<ChainLayout, kJointSlotCount> kChainLayouts = [] {
  using P = ChainLayoutPoint;
  constexpr int32_t kTrunkRoot = JointEntryKind::TrunkRoot;
  constexpr int32_t kRoot = JointEntryKind::ChainStart;
  constexpr int32_t kEnd = JointEntryKind::ChainEnd;
  constexpr int32_t kToe = JointEntryKind::EndPoint;
  constexpr int32_t kClavicle = JointEntryKind::ParentPoint;
  // A finger's three keypoints, from the hand outwards.
  constexpr auto finger = [](JointType type, int32_t first) {
    return ChainLayout{type, 3, {P{first, 0}, P{first + 1, 0}, P{first + 2, 0}}};
  };
  return std::array<ChainLayout, kJointSlotCount>{
      ChainLayout{JointType::Trunk, 5, {P{24, kTrunkRoot}, P{13, 0}, P{14, 0}, P{15, 0}, P{16, 0}}},
      ChainLayout{JointType::Head, 3, {P{17, 0}, P{18, 0}, P{19, 0}}},
      ChainLayout{JointType::LegA, 4, {P{7, kRoot}, P{9, 0}, P{11, kEnd}, P{20, kToe}}},
      ChainLayout{JointType::LegB, 4, {P{8, kRoot}, P{10, 0}, P{12, kEnd}, P{21, kToe}}},
      ChainLayout{JointType::ArmA, 4, {P{22, kClavicle}, P{1, kRoot}, P{3, 0}, P{5, kEnd}}},
      ChainLayout{JointType::ArmB, 4, {P{23, kClavicle}, P{2, kRoot}, P{4, 0}, P{6, kEnd}}},
      finger(JointType::FingerA1, 25),
      finger(JointType::FingerA2, 28),
      finger(JointType::FingerA3, 31),
      finger(JointType::FingerA4, 34),
      finger(JointType::FingerA5, 37),
      finger(JointType::FingerB1, 40),
      finger(JointType::FingerB2, 43),
      finger(JointType::FingerB3, 46),
      finger(JointType::FingerB4, 49),
      finger(JointType::FingerB5, 52),
  };
}();

// The layout of a joint type with a slot; the trunk's for any other value (callers check first).
constexpr const ChainLayout& ChainLayoutOf(JointType type) {
  const int32_t position = ChainPosition(type);
  return kChainLayouts[static_cast<std::size_t>(position < 0 ? 0 : position)];
}

// Indexed by keypoint 0 to 54; keypoint 0 has no place.
inline constexpr std::array<KeypointPlace, kKeypointCount> kKeypointPlaces = [] {
  std::array<KeypointPlace, kKeypointCount> places{};
  for (const ChainLayout& layout : kChainLayouts) {
    for (int32_t i = 0; i < layout.length; ++i) {
      const int32_t keypoint = layout.points[static_cast<std::size_t>(i)].keypoint;
      places[static_cast<std::size_t>(keypoint)] = KeypointPlace{layout.type, i};
    }
  }
  return places;
}();

// The place of keypoint 1 to 54; none (type None, position -1) for any other value.
constexpr KeypointPlace PlaceOfKeypoint(int32_t keypoint) {
  if (keypoint < 1 || keypoint >= kKeypointCount) return {};
  return kKeypointPlaces[static_cast<std::size_t>(keypoint)];
}

}  // namespace appweave
