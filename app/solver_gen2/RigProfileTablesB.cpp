/*
 * Answers keypoint lookups for the incoming pose's skeleton, supplies finger and wrist rotations,
 * edits its rest pose and captures its current pose. Side B's finger tables are mirrored from side
 * A's data. A capture reads the world matrices of the bones, turns them into locals through
 * parents_, and fills a snapshot together with the flags taken from the last pair value. Lookups
 * on a chain, rotation edits and captures rely on data that binding provides, so they must come
 * after it.
 */
#include "app/solver_gen2/RigProfileTablesB.h"

#include <cstddef>
#include <string>

#include "app/avatar/RigChainLayout.h"
#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen2/seams/SwapPairSetting.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
namespace data = binding_data_b;

namespace {

data::FingerRotations Mirrored(const data::FingerRotations& sideA) {
  data::FingerRotations sideB{};
  for (std::size_t f = 0; f < sideA.size(); ++f) {
    // Finger and joint keep their places; only the rotation itself is mirrored.
    for (std::size_t j = 0; j < sideA[f].size(); ++j) sideB[f][j] = data::MirrorToSideB(sideA[f][j]);
  }
  return sideB;
}

}  // namespace

RigProfileTablesB::RigProfileTablesB() = default;
RigProfileTablesB::~RigProfileTablesB() = default;

const RigProfileTablesB::FingerRotations& RigProfileTablesB::FingerPoseTableA() { return data::kFingerPoseTableA; }

const RigProfileTablesB::FingerRotations& RigProfileTablesB::FingerPoseTableB() {
  // Mirrored once, on the first call; the returned reference stays valid from then on.
  static const FingerRotations table = Mirrored(data::kFingerPoseTableA);
  return table;
}

const RigProfileTablesB::FingerRotations& RigProfileTablesB::FingerRestPoseA() { return data::kFingerRestPoseA; }

const RigProfileTablesB::FingerRotations& RigProfileTablesB::FingerRestPoseB() {
  static const FingerRotations table = Mirrored(data::kFingerRestPoseA);
  return table;
}

Quaternion RigProfileTablesB::WristRotationA() {
  return Quaternion::FromEulerRadians(engine::Vector3(0.0f, data::kWristTurnRadians, 0.0f));
}

Quaternion RigProfileTablesB::WristRotationB() {
  // The same turn about y as side A's, with the opposite sign.
  return Quaternion::FromEulerRadians(engine::Vector3(0.0f, -data::kWristTurnRadians, 0.0f));
}

engine::Ref<engine::Transform> RigProfileTablesB::GetKeypointTransform(int32_t keypoint) const {
  const KeypointPlace place = PlaceOfKeypoint(keypoint);
  // A keypoint without a place on a chain gives an empty reference. This is tested before the
  // alias table, so it holds before binding too.
  if (place.position < 0) return {};
  if (!aliasTable_) throw InvalidOperationError("RigProfileTablesB: no alias table before binding");
  const auto chain = aliasTable_->Chain(ChainPosition(place.type));
  if (static_cast<std::size_t>(place.position) >= chain.size()) {
    throw IndexError("RigProfileTablesB: keypoint " + std::to_string(keypoint) + " lies past the end of its alias chain");
  }
  return chain[static_cast<std::size_t>(place.position)];
}

int32_t RigProfileTablesB::KeypointChainDepth(int32_t keypoint) { return PlaceOfKeypoint(keypoint).position; }

int32_t RigProfileTablesB::GetKeypointBoneIndex(int32_t keypoint) const {
  const engine::Ref<engine::Transform> transform = GetKeypointTransform(keypoint);
  if (transform.get() == nullptr) {
    throw IndexError("RigProfileTablesB: keypoint " + std::to_string(keypoint) + " has no transform");
  }
  int32_t index = 0;
  TryGetBoneIndex(transform, index);
  return index;
}

int32_t RigProfileTablesB::GetKeypointOfTransform(const engine::Ref<engine::Transform>& transform) const {
  const auto it = keypointByTransform_.find(transform.get());
  if (it == keypointByTransform_.end()) throw IndexError("RigProfileTablesB: not a chain transform of the rig");
  return it->second;
}

void RigProfileTablesB::SetPairValue(bool useGlobalSetting, bool forceSwap, engine::Vector2 value) {
  // The global setting is read only when the caller asks for it and no swap is forced. A swap
  // turns (1, 0) into (0, 1).
  const bool swap = forceSwap || (useGlobalSetting && SwapPairSetting::Read());
  pairValue_ = swap ? engine::Vector2(value.y, value.x) : value;
}

void RigProfileTablesB::SetLocalRotation(int32_t index, Quaternion rotation) {
  if (!restPose_) throw InvalidOperationError("RigProfileTablesB::SetLocalRotation: no rest pose before binding");
  const Matrix4x4& m = restPose_->LocalRef(index);
  // Position and scale are taken from the present local matrix, so only the rotation changes.
  restPose_->SetLocalMatrix(index, Matrix4x4::TRS(m.GetPosition(), rotation, MatrixUtil::ExtractScale(m)));
}

void RigProfileTablesB::FillCapturedLocals() {
  if (!children_) throw InvalidOperationError("RigProfileTablesB::CaptureWorldPose: the profile is not bound");
  capturedWorlds_.clear();
  // All world matrices are gathered before any local is derived, so a parent's matrix is there
  // whatever its index.
  for (const auto& bone : bones_) capturedWorlds_.push_back(bone->localToWorldMatrix());
  capturedLocals_.clear();
  for (std::size_t j = 0; j < capturedWorlds_.size(); ++j) {
    const int32_t p = parents_[j];
    // A parent at x = 2 and a child at x = 5, both unrotated and unscaled, give a local x of 3. A
    // bone without a parent keeps its world matrix, which puts the snapshot's globals back in
    // world space.
    capturedLocals_.push_back(p == -1 ? capturedWorlds_[j]
                                      : capturedWorlds_[static_cast<std::size_t>(p)].inverse() * capturedWorlds_[j]);
  }
}

std::shared_ptr<RigWorldPoseSnapshot> RigProfileTablesB::CaptureWorldPose() {
  auto snapshot = std::make_shared<RigWorldPoseSnapshot>();
  CaptureWorldPose(*snapshot);
  return snapshot;
}

void RigProfileTablesB::CaptureWorldPose(RigWorldPoseSnapshot& snapshot) {
  FillCapturedLocals();
  std::optional<RigWorldPoseSnapshot::Flags> flags;
  // The limit is strict: (1, 0.5) gives true and false. Without a pair value the flags stay empty.
  if (pairValue_) flags = RigWorldPoseSnapshot::Flags{pairValue_->x > 0.5f, pairValue_->y > 0.5f};
  // The child table is compared by identity, so a snapshot made over another table is rebuilt even
  // if the bone count matches.
  if (snapshot.ChildLists() != children_ || snapshot.BoneCount() != BoneCount()) {
    snapshot = RigWorldPoseSnapshot(std::vector<int>(parents_.begin(), parents_.end()), children_, capturedLocals_,
                                    flags);
    return;
  }
  // The same tree as last time: refill in place as the constructor would (globals start as the
  // locals, then the root's subtree, which holds every profile bone, is recomputed).
  for (int32_t i = 0; i < BoneCount(); ++i) {
    snapshot.SetLocalMatrix(i, capturedLocals_[static_cast<std::size_t>(i)]);
    snapshot.SetGlobalMatrix(i, capturedLocals_[static_cast<std::size_t>(i)]);
  }
  // An empty profile has no bone 0 to start from.
  if (BoneCount() > 0) snapshot.UpdateGlobalsFrom(0);
  // Passed on even when empty, since a reused snapshot may hold the flags of an earlier capture.
  snapshot.SetPoseFlags(flags);
}

}  // namespace appweave
