/*
 * Derives the geometry of the finger and thumb chains from a rest pose, one hand at a time. Build
 * sizes the per-bone arrays, then Initialize checks its input, has ChainGeometryMath fill the root
 * and child lists from each bone list, and runs the shape builders over those lists. The builders
 * store results under bone numbers, so a getter needs no knowledge of chains. SetHingeAxis relies
 * on the rest rotations stored by the builders and therefore belongs after Initialize.
 */
#include "app/ik/HandChainModel.h"

#include <algorithm>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/ChainGeometryMath.h"
#include "app/ik/SolverHelperLiterals.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace texts = solver_helper_literals;

// Stops at the first bad bone and names its number in the error; an empty list passes.
void CheckBones(std::span<const int32_t> bones, size_t limit) {
  for (const int32_t bone : bones) {
    if (bone < 0 || static_cast<size_t>(bone) >= limit) {
      throw IndexError(std::string(texts::kFingerBoneOutOfRange) + std::to_string(bone));
    }
  }
}

}  // namespace

HandChainModel HandChainModel::Build(std::span<const Quaternion> rotations, std::span<const Vector3> positions,
                                     std::span<const int32_t> leftFingers, std::span<const int32_t> rightFingers,
                                     int32_t /*unused*/, float tipLength) {
  HandChainModel model(static_cast<int32_t>(rotations.size()));
  model.Initialize(rotations, positions, leftFingers, rightFingers, tipLength);
  return model;
}

HandChainModel::HandChainModel(int32_t boneCount) {
  // A negative count gives empty arrays instead of a huge size after the cast.
  const size_t n = static_cast<size_t>(std::max(boneCount, 0));
  restRotations_.assign(n, Quaternion());
  segmentDirections_.assign(n, Vector3());
  chainDirections_.assign(n, Vector3());
  segments_.assign(n, Vector3());
  hingeAxes_.assign(n, Vector3());
  fingerShapes_.assign(n, FingerChainShape{});
  thumbShapes_.assign(n, ThumbChainShape{});
}

void HandChainModel::Initialize(std::span<const Quaternion> rotations, std::span<const Vector3> positions,
                                std::span<const int32_t> leftFingers, std::span<const int32_t> rightFingers,
                                float tipLength) {
  // Every check before the first write, so a bad list leaves the model as it was.
  if (positions.size() < rotations.size()) throw IndexError(std::string(texts::kRestListsDiffer));
  // Bone numbers index both the input spans and this model's arrays, and a direct caller may have
  // constructed the model with another bone count, so the smaller size is the bound.
  const size_t limit = std::min(rotations.size(), restRotations_.size());
  CheckBones(leftFingers, limit);
  CheckBones(rightFingers, limit);

  const std::array<std::span<const int32_t>, 2> lists{leftFingers, rightFingers};
  const std::array<Vector3, 2> sideDirections{Vector3(-1.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)};
  // The order within a side matters: the shape builders and CollectSideBones read the root and
  // child lists filled by the first two calls.
  for (int32_t side = 0; side < 2; ++side) {
    ChainGeometryMath::AddFingerChains(lists[side], fingerRoots_[side], fingerChildren_[side]);
    ChainGeometryMath::AddThumbChain(lists[side], thumbRoots_[side], thumbChildren_[side]);
    BuildFingerShapes(side, rotations, positions, sideDirections[side], tipLength);
    BuildThumbShape(side, rotations, positions, sideDirections[side], tipLength);
    CollectSideBones(side);
  }
}

void HandChainModel::BuildFingerShapes(int32_t side, std::span<const Quaternion> rotations,
                                       std::span<const Vector3> positions, Vector3 sideDirection, float tipLength) {
  const auto& roots = fingerRoots_[side];
  const auto& children = fingerChildren_[side];
  for (size_t i = 0; i < roots.size(); ++i) {
    const auto h = static_cast<size_t>(roots[i]);
    // Each root owns two consecutive children, middle then distal: root 3 uses children 6 and 7.
    const auto m1 = static_cast<size_t>(children[2 * i]);
    const auto m2 = static_cast<size_t>(children[2 * i + 1]);
    const Quaternion r0 = rotations[h];
    const Quaternion r1 = rotations[m1];
    const Quaternion r2 = rotations[m2];
    restRotations_[h] = r0;
    restRotations_[m1] = r1;
    restRotations_[m2] = r2;

    const Vector3 p1 = positions[m1];
    const Vector3 p2 = positions[m2];
    const Vector3 tip = sideDirection * tipLength;
    SetSegments({h, m1, m2}, p1, p2, tip, sideDirection);

    // The fingertip in the root bone's frame, and its direction seen from each bone.
    const Quaternion r12 = r1 * r2;
    // p2 is given in the middle bone's frame and tip in the distal bone's, so each is rotated into
    // the root's frame before adding. With identity rotations, p1 = (0.04, 0, 0), p2 = (0.025, 0,
    // 0) and tip = (0.024273, 0, 0), the sum is (0.089273, 0, 0) and c is (1, 0, 0).
    const Vector3 c = (p1 + r1 * p2 + r12 * tip).normalized();
    chainDirections_[h] = c;
    // For unit rotations the conjugate is the inverse, so this takes c from the root's frame into
    // the middle bone's.
    chainDirections_[m1] = ChainGeometryMath::Conjugate(r1) * c;
    chainDirections_[m2] = ChainGeometryMath::Conjugate(r12) * c;

    const Vector3 rootAxis = ChainGeometryMath::BendAxis(p1.normalized(), c);
    const Vector3 middleAxis = ChainGeometryMath::ForwardPerpendicular(chainDirections_[m1]);
    const Vector3 distalAxis = ChainGeometryMath::ForwardPerpendicular(chainDirections_[m2]);
    // Stored hinge axes are turned by the bone's own rest rotation into its parent's frame, while
    // the shape below keeps the same axes in each bone's frame.
    hingeAxes_[h] = r0 * rootAxis;
    hingeAxes_[m1] = r1 * middleAxis;
    hingeAxes_[m2] = r2 * distalAxis;

    fingerShapes_[h] = FingerChainShape{r0,         r1,       r2,         p1,         p2,
                                        tip,        p1.normalized(),      c,          rootAxis,
                                        middleAxis, distalAxis, p1.magnitude() + p2.magnitude() + tip.magnitude()};
  }
}

void HandChainModel::BuildThumbShape(int32_t side, std::span<const Quaternion> rotations,
                                     std::span<const Vector3> positions, Vector3 sideDirection, float tipLength) {
  const auto& roots = thumbRoots_[side];
  const auto& children = thumbChildren_[side];
  // Rest rotations are stored before the completeness test, so even a partial thumb has them for
  // SetHingeAxis.
  for (const int32_t bone : roots) restRotations_[static_cast<size_t>(bone)] = rotations[static_cast<size_t>(bone)];
  for (const int32_t bone : children) {
    restRotations_[static_cast<size_t>(bone)] = rotations[static_cast<size_t>(bone)];
  }
  // Anything but one root with two children leaves the thumb's segments and shape at their zero
  // values.
  if (roots.size() != 1 || children.size() != 2) return;

  const auto t0 = static_cast<size_t>(roots[0]);
  const auto t1 = static_cast<size_t>(children[0]);
  const auto t2 = static_cast<size_t>(children[1]);
  const Vector3 p1 = positions[t1];
  const Vector3 p2 = positions[t2];
  const Vector3 tip = sideDirection * tipLength;
  SetSegments({t0, t1, t2}, p1, p2, tip, sideDirection);
  // Indexed by the thumb's middle bone, where the host looks it up.
  thumbShapes_[t1] = ThumbChainShape{rotations[t0],  rotations[t1], rotations[t2],
                                     p1,             p2,            tip,
                                     p2.normalized(), sideDirection, p1.magnitude() + p2.magnitude() +
                                                                          tipLength * sideDirection.magnitude()};
}

void HandChainModel::SetSegments(const std::array<size_t, 3>& bones, Vector3 p1, Vector3 p2, Vector3 tip,
                                 Vector3 sideDirection) {
  segmentDirections_[bones[0]] = p1.normalized();
  segmentDirections_[bones[1]] = p2.normalized();
  // Using the side direction instead of normalizing tip keeps this a unit vector even when
  // tipLength is 0.
  segmentDirections_[bones[2]] = sideDirection;
  segments_[bones[0]] = p1;
  segments_[bones[1]] = p2;
  segments_[bones[2]] = tip;
}

void HandChainModel::CollectSideBones(int32_t side) {
  auto& bones = sideBones_[side];
  // Clearing first makes a repeated call replace the list instead of appending duplicates.
  bones.clear();
  for (const auto* list : {&fingerRoots_[side], &fingerChildren_[side], &thumbRoots_[side], &thumbChildren_[side]}) {
    bones.insert(bones.end(), list->begin(), list->end());
  }
}

// One test serves every per-bone array, because the constructor gives them all the same length.
size_t HandChainModel::Checked(int32_t bone) const {
  if (bone < 0 || bone >= BoneCount()) throw IndexError(std::string(texts::kModelBoneOutOfRange) + std::to_string(bone));
  return static_cast<size_t>(bone);
}

// Only the per-bone axis changes; the axes inside an already built FingerChainShape keep their
// values.
void HandChainModel::SetHingeAxis(int32_t bone, Vector3 localAxis) {
  const size_t i = Checked(bone);
  hingeAxes_[i] = restRotations_[i] * localAxis;
}

}  // namespace appweave
