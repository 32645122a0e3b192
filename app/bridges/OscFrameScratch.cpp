/*
 * Copies a rig's bone transforms and names into pooled arrays, so that senders work on one fixed
 * frame. Either build path stores the rig in Source, fills the finger and hand lists and the
 * sending options, then lets CaptureLocalTransforms read the bones through Source. Only the posed
 * path goes on to Reroot, which needs the captured arrays and RootBone. ReturnArrays ends the
 * arrays' use, while names and Source stay; RebuildPosed calls it before filling the same object
 * again.
 */
#include "app/bridges/OscFrameScratch.h"

#include <algorithm>

#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscErrors.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscValueRules.h"
#include "app/foundation/ArrayPools.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {
namespace {

PooledArray<std::int32_t> PooledCopy(const std::int32_t* values, std::size_t count) {
  PooledArray<std::int32_t> array = ArrayPools::IntArrays().Rent(static_cast<std::int32_t>(count));
  std::copy(values, values + count, array->begin());
  return array;
}

}  // namespace

// Only the alternative chosen by Tag is read; a default source has Tag 0 and therefore throws.
OscFrameScratch::OscFrameScratch(const OscSnapshotSource& source) {
  if (source.Tag == 1) {
    BuildPosed(source.First);
  } else if (source.Tag == 2) {
    BuildSolved(source.Second);
  } else {
    throw OscNotSupportedError("A frame snapshot cannot be taken of source kind " + std::to_string(source.Tag));
  }
}

OscFrameScratch::OscFrameScratch(const OscPosedCharacterSource& source) { BuildPosed(source); }
OscFrameScratch::OscFrameScratch(const OscSolvedAvatarSource& source) { BuildSolved(source); }

// The hand and finger lists are skeleton bone numbers used directly as rig bone indices, which
// holds only because a posed rig follows the system skeleton's order.
void OscFrameScratch::BuildPosed(const OscPosedCharacterSource& source) {
  if (!source.Rig) throw ArgumentMissingError("A posed character's snapshot needs its rig");
  Source = source.Rig;
  const auto& hands = SkeletonDefinition::HandsWithFingers;
  const auto& fingers = SkeletonDefinition::Fingers;
  HandBones = PooledCopy(hands.data(), hands.size());
  FingerBones = PooledCopy(fingers.data(), fingers.size());
  BoneNames = Source->BoneNames();
  ExportBoneNames = source.ExportNames;
  Name = std::string(OscProtocol::kPosedCharacterName);
  UnitMode = 1;
  SkipFirstBone = false;
  RootBone = 0;
  ScaledBoneIndex = 1;
  CaptureLocalTransforms();
  Reroot(RootBone);
  sourceKind_ = 0;
}

void OscFrameScratch::RebuildPosed(const OscPosedCharacterSource& source) {
  ReturnArrays();
  // BuildPosed does not touch these two solver members, so values from an earlier solved build
  // would otherwise survive.
  SolverData = nullptr;
  FindJointBone = nullptr;
  BuildPosed(source);
}

// Translates skeleton bones to this rig's own indices through the solver's bindings. A solver that
// is not ready gives two empty lists and no scaled bone, yet the transforms are still captured.
void OscFrameScratch::BuildSolved(const OscSolvedAvatarSource& source) {
  if (!source.Rig) throw ArgumentMissingError("A solved avatar's snapshot needs its rig");
  Source = source.Rig;
  SolverData = source.Solver.SolverData;
  FindJointBone = source.Solver.FindJointBone;
  std::vector<std::int32_t> hands;
  std::vector<std::int32_t> fingers;
  if (source.Solver.Ready) {
    for (const auto& [skeletonBone, rigBone] : source.Solver.Bindings) {
      // A negative index means the skeleton bone has no counterpart in the rig.
      if (rigBone < 0) continue;
      if (SkeletonDefinition::IsFinger(skeletonBone)) {
        // Fingers go into both lists, the two hand bones only into HandBones, so IsFingerBone
        // stays false for a hand.
        hands.push_back(rigBone);
        fingers.push_back(rigBone);
      } else if (skeletonBone == SkeletonDefinition::LeftHand || skeletonBone == SkeletonDefinition::RightHand) {
        hands.push_back(rigBone);
      }
    }
  }
  HandBones = PooledCopy(hands.data(), hands.size());
  FingerBones = PooledCopy(fingers.data(), fingers.size());
  BoneNames = Source->BoneNames();
  ExportBoneNames = source.Record.ExportNames;
  Name = source.Record.Name;
  UnitMode = source.Record.UnitIsCentimetres ? 0 : 1;
  SkipFirstBone = source.Record.SkipFirstBone;
  // No bone is moved to the origin here, since Reroot is not called for a solved avatar.
  RootBone = -1;
  ScaledBoneIndex = source.Solver.Ready ? source.Solver.ReferenceBoneIndex : -1;
  CaptureLocalTransforms();
  sourceKind_ = 1;
}

// Source must be set beforehand. The five per-bone arrays share one index, the rig's bone number,
// and are rented anew here, so earlier arrays have to be returned first.
void OscFrameScratch::CaptureLocalTransforms() {
  const std::int32_t n = Source->BoneCount();
  LocalPositions = ArrayPools::Vector3Arrays().Rent(n);
  LocalRotations = ArrayPools::QuaternionArrays().Rent(n);
  SecondRotations = ArrayPools::QuaternionArrays().Rent(n);
  LocalScales = ArrayPools::Vector3Arrays().Rent(n);
  ParentIndices = ArrayPools::IntArrays().Rent(n);
  for (std::int32_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    (*LocalPositions)[k] = Source->LocalPosition(i);
    (*LocalRotations)[k] = Source->LocalRotation(i);
    (*SecondRotations)[k] = Source->MatrixRotation(i);
    (*LocalScales)[k] = Source->LocalScale(i);
    (*ParentIndices)[k] = Source->ParentIndex(i);
  }
  // The senders index names by bone: keep one name per bone.
  BoneNames.resize(static_cast<std::size_t>(n));
  // Export names are only padded with empty strings, never cut, so a list longer than the rig
  // keeps its extra entries; BoneNames is forced to exactly n because BoneCount() reports its
  // size.
  if (ExportBoneNames.size() < static_cast<std::size_t>(n)) ExportBoneNames.resize(static_cast<std::size_t>(n));
}

// Moves the root's transform into its direct children; deeper bones are relative to those children
// and need no change. With an unrotated, unscaled root at (0, 1, 0), a child at (0, 0.5, 0) ends
// at (0, 1.5, 0) and the root at the origin. An index outside the arrays leaves everything as
// captured.
void OscFrameScratch::Reroot(std::int32_t root) {
  const std::size_t n = LocalPositions->size();
  if (root < 0 || static_cast<std::size_t>(root) >= n) return;
  auto& positions = *LocalPositions;
  auto& rotations = *LocalRotations;
  auto& second = *SecondRotations;
  auto& scales = *LocalScales;
  const auto r = static_cast<std::size_t>(root);
  const engine::Matrix4x4 rootA = engine::Matrix4x4::TRS(positions[r], rotations[r], scales[r]);
  // The second rotation set gets its own root matrix, so each set is combined with the root
  // rotation of the same set.
  const engine::Matrix4x4 rootB = engine::Matrix4x4::TRS(positions[r], second[r], scales[r]);
  for (std::size_t i = 0; i < n; ++i) {
    // The second test keeps a root listed as its own parent from being multiplied by itself.
    if ((*ParentIndices)[i] != root || i == r) continue;
    const engine::Matrix4x4 g = rootA * engine::Matrix4x4::TRS(positions[i], rotations[i], scales[i]);
    // Both products must be formed before the writes below, which overwrite the child's position
    // and scale that they read.
    const engine::Matrix4x4 g2 = rootB * engine::Matrix4x4::TRS(positions[i], second[i], scales[i]);
    positions[i] = MatrixUtil::GetTranslation(g);
    rotations[i] = MatrixUtil::ExtractRotation(g);
    second[i] = MatrixUtil::ExtractRotation(g2);
    scales[i] = g.lossyScale();
  }
  // Cleared only after the loop, once the children have absorbed the old root transform.
  positions[r] = engine::Vector3(0.0f, 0.0f, 0.0f);
  rotations[r] = engine::Quaternion::identity;
  second[r] = engine::Quaternion::identity;
  scales[r] = engine::Vector3(1.0f, 1.0f, 1.0f);
}

// A linear search of the short finger list; after ReturnArrays the list is null and the answer is
// false.
bool OscFrameScratch::IsFingerBone(std::int32_t bone) const {
  if (!FingerBones) return false;
  return std::find(FingerBones->begin(), FingerBones->end(), bone) != FingerBones->end();
}

void OscFrameScratch::ReturnArrays() {
  // LocalPositions stands for the whole set, the same test HasArrays makes.
  if (!LocalPositions) return;
  ArrayPools::IntArrays().Return(HandBones);
  ArrayPools::IntArrays().Return(FingerBones);
  ArrayPools::IntArrays().Return(ParentIndices);
  ArrayPools::Vector3Arrays().Return(LocalPositions);
  ArrayPools::Vector3Arrays().Return(LocalScales);
  ArrayPools::QuaternionArrays().Return(LocalRotations);
  ArrayPools::QuaternionArrays().Return(SecondRotations);
  // Dropping the pointers keeps this snapshot from touching arrays that the pool may rent to
  // another one.
  HandBones = nullptr;
  FingerBones = nullptr;
  ParentIndices = nullptr;
  LocalPositions = nullptr;
  LocalScales = nullptr;
  LocalRotations = nullptr;
  SecondRotations = nullptr;
}

}  // namespace appweave
