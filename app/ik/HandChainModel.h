// `HandChainModel`: the rest geometry of the finger chains of both hands of one character: for each
// side which bones form the four finger chains and the thumb chain, and for each chain bone its
// rest rotation, segment, directions and bend axis, gathered per chain into a FingerChainShape or
// ThumbChainShape. Built once from the rest pose (Build), then only read by every run of the hand
// pose fit (ChainGeometrySolverHost).
//
// Side 0 is the left hand (side direction (-1, 0, 0)), side 1 the right hand ((1, 0, 0)). Per-bone
// arrays are indexed by bone number and stay zero for bones of no chain. A finger list holds
// thumb joints 1-3, then index, middle, ring and little finger joints 1-3 (SkeletonDefinition's
// LeftFingers / RightFingers); a shorter list builds fewer chains.
//
// Immutable after Build except through SetHingeAxis; readers on several threads need no lock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/ik/FingerChainShape.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class HandChainModel {
 public:
  // Bone count = rotations.size(). rotations and positions are the rest local rotation and the
  // rest local position (offset from the parent in the parent's frame) of every bone. The
  // unnamed int is not used (callers pass 0). tipLength: length of the fingertip past the
  // distal joint (callers pass 0.024273), in the units of the positions.
  // Throws IndexError, building nothing, when a bone number of either list is negative or not
  // below the bone count, or the position list is shorter than the rotation list.
  static HandChainModel Build(std::span<const engine::Quaternion> rotations,
                              std::span<const engine::Vector3> positions, std::span<const int32_t> leftFingers,
                              std::span<const int32_t> rightFingers, int32_t unused, float tipLength);

  // Empty per-side lists and zeroed per-bone arrays of boneCount entries.
  explicit HandChainModel(int32_t boneCount);

  // Runs the chain builders for side 0 with leftFingers and side 1 with rightFingers (see Build).
  void Initialize(std::span<const engine::Quaternion> rotations, std::span<const engine::Vector3> positions,
                  std::span<const int32_t> leftFingers, std::span<const int32_t> rightFingers, float tipLength);

  static int32_t SideIndex(bool right) { return right ? 1 : 0; }

  const std::vector<int32_t>& GetFingerRoots(bool right) const { return fingerRoots_[SideIndex(right)]; }
  const std::vector<int32_t>& GetFingerChildren(bool right) const { return fingerChildren_[SideIndex(right)]; }
  const std::vector<int32_t>& GetThumbRoots(bool right) const { return thumbRoots_[SideIndex(right)]; }
  const std::vector<int32_t>& GetThumbChildren(bool right) const { return thumbChildren_[SideIndex(right)]; }
  // Every chain bone of the side: finger roots, finger children, thumb root, thumb children.
  const std::vector<int32_t>& GetSideBones(bool right) const { return sideBones_[SideIndex(right)]; }

  // Per-bone reads; a bone outside [0, BoneCount()) throws IndexError.
  engine::Quaternion GetRestRotation(int32_t bone) const { return restRotations_[Checked(bone)]; }
  engine::Vector3 GetSegmentDirection(int32_t bone) const { return segmentDirections_[Checked(bone)]; }
  engine::Vector3 GetChainDirection(int32_t bone) const { return chainDirections_[Checked(bone)]; }
  engine::Vector3 GetSegment(int32_t bone) const { return segments_[Checked(bone)]; }
  engine::Vector3 GetHingeAxis(int32_t bone) const { return hingeAxes_[Checked(bone)]; }
  // The shape of the finger chain whose root is bone.
  const FingerChainShape& GetFingerShape(int32_t bone) const { return fingerShapes_[Checked(bone)]; }
  // The shape of the thumb chain whose middle bone (not its root) is bone.
  const ThumbChainShape& GetThumbShape(int32_t bone) const { return thumbShapes_[Checked(bone)]; }
  int32_t BoneCount() const { return static_cast<int32_t>(restRotations_.size()); }

  // The bone's hinge axis becomes its rest rotation applied to localAxis.
  void SetHingeAxis(int32_t bone, engine::Vector3 localAxis);

 private:
  size_t Checked(int32_t bone) const;
  void BuildFingerShapes(int32_t side, std::span<const engine::Quaternion> rotations,
                         std::span<const engine::Vector3> positions, engine::Vector3 sideDirection, float tipLength);
  void BuildThumbShape(int32_t side, std::span<const engine::Quaternion> rotations,
                       std::span<const engine::Vector3> positions, engine::Vector3 sideDirection, float tipLength);
  void CollectSideBones(int32_t side);
  // A chain's segment directions and segments: its first two bones toward the next joint (p1, p2
  // in their frames), its last one toward the fingertip along the hand's side direction.
  void SetSegments(const std::array<size_t, 3>& bones, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 tip,
                   engine::Vector3 sideDirection);

  std::array<std::vector<int32_t>, 2> fingerRoots_;
  std::array<std::vector<int32_t>, 2> fingerChildren_;
  std::array<std::vector<int32_t>, 2> thumbRoots_;
  std::array<std::vector<int32_t>, 2> thumbChildren_;
  std::array<std::vector<int32_t>, 2> sideBones_;
  std::vector<engine::Quaternion> restRotations_;
  std::vector<engine::Vector3> segmentDirections_;
  std::vector<engine::Vector3> chainDirections_;
  std::vector<engine::Vector3> segments_;
  std::vector<engine::Vector3> hingeAxes_;
  std::vector<FingerChainShape> fingerShapes_;
  std::vector<ThumbChainShape> thumbShapes_;
};

}  // namespace appweave
