// Pose application: the entry points of SkeletonPose that put a pose of the 55-bone skeleton on
// the rig, and their steps (root lock, IK pass, finger rest / preset / hand reference, write,
// mirror). Runs every frame for every avatar: the work buffers below are shared by all
// components, grow on demand and never shrink, so a warm frame allocates nothing here.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/seams/AppCoreSeam.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Process-wide scratch of pose application (main thread only; no two poses are applied at once).
struct PoseApplicationBuffers {
  std::vector<Quaternion> globalRotation;  // finger rest step
  std::vector<Matrix4x4> mirrorWorld;      // mirror step
  std::vector<Matrix4x4> mirrorLocal;      // mirror step
};

PoseApplicationBuffers& Buffers() {
  static PoseApplicationBuffers buffers;
  return buffers;
}

// Reflection through the plane x = 0.
const Matrix4x4 kReflectX = Matrix4x4::Scale(Vector3(-1.0f, 1.0f, 1.0f));

// The entry of `list` at the position where bone stands in `from`, or -1.
template <size_t N>
int32_t Counterpart(const std::array<int32_t, N>& from, const std::array<int32_t, N>& list, int32_t bone) {
  for (size_t i = 0; i < N; ++i) {
    if (from[i] == bone) return list[i];
  }
  return -1;
}

}  // namespace

int32_t SkeletonPose::MirrorBoneIndex(int32_t bone) {
  using S = SkeletonDefinition;
  // Looked up in this order; left and right lists are aligned position by position.
  if (int32_t twin = Counterpart(S::LeftArmChain, S::RightArmChain, bone); twin >= 0) return twin;
  if (int32_t twin = Counterpart(S::RightArmChain, S::LeftArmChain, bone); twin >= 0) return twin;
  if (int32_t twin = Counterpart(S::LeftFingers, S::RightFingers, bone); twin >= 0) return twin;
  if (int32_t twin = Counterpart(S::RightFingers, S::LeftFingers, bone); twin >= 0) return twin;
  if (int32_t twin = Counterpart(S::LeftLegChain, S::RightLegChain, bone); twin >= 0) return twin;
  if (int32_t twin = Counterpart(S::RightLegChain, S::LeftLegChain, bone); twin >= 0) return twin;
  return bone;
}

// ---- entry points -------------------------------------------------------------------------------

void SkeletonPose::ApplyPose(std::span<Vector3> positions, std::span<Quaternion> rotations) {
  if (!RootStep(positions, rotations)) return;
  IkPass(positions, rotations);
  FingerRestStep(rotations);
  WritePose(positions, rotations);
  MirrorStep();
}

void SkeletonPose::ApplyPoseWithOption(std::span<Vector3> positions, std::span<Quaternion> rotations,
                                       int32_t option) {
  if (!RootStep(positions, rotations)) return;
  IkPass(positions, rotations);
  WritePose(positions, rotations);
  FingerPresetStep(option);
  MirrorStep();
}

void SkeletonPose::ApplyPoseWithReference(std::span<Vector3> positions, std::span<Quaternion> rotations,
                                          std::span<const Quaternion> handRotations) {
  if (!RootStep(positions, rotations)) return;
  IkPass(positions, rotations);
  WritePose(positions, rotations);
  HandWorldRotationStep(handRotations);
  MirrorStep();
}

void SkeletonPose::WritePose(std::span<const Vector3> positions, std::span<const Quaternion> rotations) {
  const size_t count = std::min({positions.size(), rotations.size(), bones_.size()});
  if (count == 0) return;
  bones_[0].transform_->SetLocalPositionAndRotation(positions[0], rotations[0]);
  if (count > 1) bones_[1].transform_->SetLocalPosition(positions[1]);
  // Only bones 0 and 1 take positions: every other bone keeps the rig's proportions.
  for (size_t i = 1; i < count; ++i) bones_[i].transform_->SetLocalRotation(rotations[i]);
}

// ---- steps --------------------------------------------------------------------------------------

bool SkeletonPose::RootStep(std::span<Vector3> positions, std::span<Quaternion> rotations) {
  if (positions.empty() || rotations.empty()) {
    engine::Debug::LogError("Pose application: the pose has no positions or no rotations; the rig is left as it is");
    return false;
  }
  if (!CurrentAppSettings().LockRootInPlace()) return true;
  positions[0] = Vector3(0.0f, positions[0].y, 0.0f);
  // Remove the heading: the turn about the vertical axis that q carries (its y-w part); tilt and
  // roll stay.
  const Quaternion q = rotations[0];
  const float d = std::sqrt(q.y * q.y + q.w * q.w);
  const Quaternion heading =
      d < engine::Mathf::Epsilon ? Quaternion::identity : Quaternion(0.0f, q.y / d, 0.0f, q.w / d);
  rotations[0] = Quaternion::Inverse(heading) * q;
  return true;
}

void SkeletonPose::IkPass(std::span<Vector3> positions, std::span<Quaternion> rotations) {
  // Without an IK rig there is nothing to solve; the pose goes on unchanged.
  if (ikRig_) ikRig_->SolveBody(positions, rotations, bones_);
}

void SkeletonPose::FingerRestStep(std::span<Quaternion> rotations) {
  if (!restSnapshot_) return;  // no rest pose to correct against
  const size_t count = std::min(bones_.size(), rotations.size());
  auto& g = Buffers().globalRotation;
  if (g.size() < bones_.size()) g = std::vector<Quaternion>(bones_.size());
  // Parents precede children in the bone list, so G[parent] is final when bone i reads it.
  for (size_t i = 0; i < count; ++i) {
    const int32_t parent = bones_[i].parentIndex_;
    g[i] = parent < 0 ? rotations[i] : g[static_cast<size_t>(parent)] * rotations[i];
  }
  const auto& restWorld = restSnapshot_->WorldMatrices();
  // Proximal joints come first in Fingers, so a distal joint reads its parent's corrected G.
  for (size_t j = 0; j < SkeletonDefinition::Fingers.size(); ++j) {
    const auto a = static_cast<size_t>(SkeletonDefinition::Fingers[j]);
    if (a >= count || a >= restWorld.size()) continue;
    const int32_t p = bones_[a].parentIndex_;
    const Quaternion rest = MatrixUtil::ExtractRotation(restWorld[a]);
    const Quaternion corrected = g[a] * (SkeletonDefinition::FingerRestCorrections[j] * rest);
    const Quaternion parentGlobal = p < 0 ? Quaternion::identity : g[static_cast<size_t>(p)];
    rotations[a] = Quaternion::Inverse(parentGlobal) * corrected;
    g[a] = corrected;
  }
}

void SkeletonPose::FingerPresetStep(int32_t option) {
  const auto& table = option == 1   ? SkeletonDefinition::FingerPresetOne
                      : option == 2 ? SkeletonDefinition::FingerPresetTwo
                                    : SkeletonDefinition::FingerPresetNeutral;
  for (size_t i = 0; i < SkeletonDefinition::Fingers.size(); ++i) {
    const auto bone = static_cast<size_t>(SkeletonDefinition::Fingers[i]);
    if (bone < bones_.size()) bones_[bone].transform_->SetLocalRotation(table[i]);
  }
}

void SkeletonPose::HandWorldRotationStep(std::span<const Quaternion> handRotations) {
  const size_t count = std::min(handRotations.size(), SkeletonDefinition::HandsWithFingers.size());
  for (size_t i = 0; i < count; ++i) {
    const auto bone = static_cast<size_t>(SkeletonDefinition::HandsWithFingers[i]);
    if (bone < bones_.size()) bones_[bone].transform_->SetRotation(handRotations[i]);
  }
}

void SkeletonPose::MirrorStep() {
  if (!CurrentAppSettings().MirrorPose()) return;
  const size_t n = bones_.size();
  auto& buffers = Buffers();
  if (buffers.mirrorWorld.size() < n) {
    buffers.mirrorWorld = std::vector<Matrix4x4>(n);
    buffers.mirrorLocal = std::vector<Matrix4x4>(n);
  }
  auto& w = buffers.mirrorWorld;
  auto& l = buffers.mirrorLocal;
  // The world pose reflected through x = 0 (S M S keeps a proper rotation).
  for (size_t i = 0; i < n; ++i) w[i] = kReflectX * bones_[i].GetWorldMatrix() * kReflectX;
  // Each bone's reflected local pose goes to its twin. A twin outside the bone list (a rig that
  // is not the standard one) keeps the bone's own reflected pose.
  for (size_t j = 0; j < n; ++j) {
    const int32_t parent = bones_[j].parentIndex_;
    const Matrix4x4 local = parent < 0 ? w[j] : w[static_cast<size_t>(parent)].inverse() * w[j];
    const auto twin = static_cast<size_t>(MirrorBoneIndex(static_cast<int32_t>(j)));
    l[twin < n ? twin : j] = local;
  }
  for (size_t k = 0; k < n; ++k) {
    const engine::Ref<engine::Transform>& t = bones_[k].transform_;
    if (k <= 1) t->SetLocalPosition(MatrixUtil::GetTranslation(l[k]));
    t->SetLocalRotation(l[k].rotation());
  }
}

}  // namespace appweave
