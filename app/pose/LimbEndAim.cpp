/*
 * Works out which way the end bone of one chain should point, either at the extended tip of a
 * second chain or along a remembered rest direction. Init resolves the bone indices and measures
 * that direction, so it has to run before AimDirection, which applies the stored fields to the
 * pose it is given. The rest direction runs from the chain's middle bone to its end, so
 * FindMidChainBone decides what counts as straight.
 */
#include "app/pose/LimbEndAim.h"

#include <cmath>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/pose/ProfileRestPose.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;

void LimbEndAim::Init(const RigProfileBase& profile, int32_t chainA, int32_t chainB) {
  const auto sa = profile.GetJointSlot(chainA);
  const auto sb = profile.GetJointSlot(chainB);
  if (!sa || !sb) throw ArgumentMissingError("LimbEndAim: profile has no slot for the chain");
  const auto aBones = sa->BoneIndices();
  const int32_t end = sa->ChainEndIndex();
  if (end < 0 || static_cast<size_t>(end) >= aBones.size()) throw IndexError("LimbEndAim: chain has no end");
  EndBone = aBones[static_cast<size_t>(end)];
  const auto bBones = sb->BoneIndices();
  const size_t n = bBones.size();
  if (n >= 1) {
    // With one bone both indices are equal, so the tip segment has zero length and AimDirection
    // aims at the bone itself.
    TipInnerBone = n >= 2 ? bBones[n - 2] : bBones[0];
    TipBone = bBones[n - 1];
  } else {
    TipInnerBone = TipBone = -1;
  }
  const PoseHierarchy& rest = ProfileRestPose(profile);
  const engine::Matrix4x4& E = rest.GlobalRef(EndBone);
  const Vector3 middle = rest.GlobalRef(FindMidChainBone(profile, *sa)).GetPosition();
  // Undoing the end bone's rest rotation stores the direction in that bone's own frame, so
  // AimDirection only has to multiply by the current rotation.
  RestDirection = Quaternion::Inverse(E.rotation()) * (E.GetPosition() - middle).normalized();
}

Vector3 LimbEndAim::AimDirection(const PoseHierarchy& pose) const {
  const engine::Matrix4x4& E = pose.GlobalRef(EndBone);
  if (TipBone < 0) return E.rotation() * RestDirection;
  const Vector3 A = pose.GlobalRef(TipBone).GetPosition();
  const Vector3 B = pose.GlobalRef(TipInnerBone).GetPosition();
  return (A + 0.85f * (A - B) - E.GetPosition()).normalized();
}

int32_t LimbEndAim::FindMidChainBone(const RigProfileBase& profile, const IJointSlot& slot) {
  const auto bones = slot.BoneIndices();
  const int32_t start = slot.ChainStartIndex();
  const int32_t end = slot.ChainEndIndex();
  if (start < 0 || end < 0 || end >= static_cast<int32_t>(bones.size()) || end - start + 1 < 3) {
    throw IndexError("LimbEndAim: the chain has no interior bone");
  }
  const PoseHierarchy& rest = ProfileRestPose(profile);
  const int32_t n = end - start + 1;
  std::vector<float> arc(static_cast<size_t>(n), 0.0f);
  for (int32_t k = 1; k < n; ++k) {
    arc[static_cast<size_t>(k)] =
        arc[static_cast<size_t>(k - 1)] + (rest.GlobalRef(bones[static_cast<size_t>(start + k - 1)]).GetPosition() -
                                           rest.GlobalRef(bones[static_cast<size_t>(start + k)]).GetPosition())
                                              .magnitude();
  }
  const float half = arc.back() / 2.0f;
  int32_t best = 1;
  // The range 1 to n - 2 keeps both chain ends out. Segments of 1, 2 and 3 give arcs 0, 1, 3, 6
  // and half 3, so k = 2 wins.
  for (int32_t k = 2; k <= n - 2; ++k) {
    if (std::fabs(arc[static_cast<size_t>(k)] - half) < std::fabs(arc[static_cast<size_t>(best)] - half)) best = k;
  }
  return bones[static_cast<size_t>(start + best)];
}

}  // namespace appweave
