/*
 * Turns bound bones into the shapes and solvers that arm clearance works with. SetBones takes a
 * snapshot of the rest matrices, and Rebuild combines it with the bones' local positions at the
 * time of the call, so new options need no rebinding. Both solvers are handed the same torso and
 * pelvis objects, which SetBodyFrames then updates once for both arms.
 */
#include "app/ik/IkRigBuilder.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ik/IkTexts.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Vector3;

// bones_ stays empty here, so Rebuild on a copy throws until its own SetBones, although Options()
// may already hold a value.
IkRigBuilder::IkRigBuilder(const IkRigBuilder& other) : engine::MonoBehaviour(other), options_(other.options_) {}

void IkRigBuilder::SetBones(const IkRigBuilderBones& bones) {
  bones_ = bones;
  hipsBind_ = bones.Hips->localToWorldMatrix();
  spine3Bind_ = bones.Spine3->localToWorldMatrix();
  rightArmBind_ = bones.RightArm->localToWorldMatrix();
  leftArmBind_ = bones.LeftArm->localToWorldMatrix();
}

void IkRigBuilder::Rebuild(const IkRigOptions& options) {
  if (!bones_) throw InvalidOperationError(std::string(ik_texts::kNoBuilderBones));
  const IkRigBuilderBones& b = *bones_;
  options_ = options;
  const float armLength = b.RightForeArm->localPosition().magnitude() + b.RightHand->localPosition().magnitude();
  const float shoulderY = b.RightShoulder->localPosition().y;
  // Adds parent-relative offsets without applying bone rotations: y values of 0.10, 0.12, 0.12,
  // 0.12 and 0.08 give 0.54.
  const float torsoHeight = (b.Spine->localPosition() + b.Spine1->localPosition() + b.Spine2->localPosition() +
                             b.Spine3->localPosition() + b.RightShoulder->localPosition())
                                .y;
  const Matrix4x4 invHips = hipsBind_.inverse();
  rightReach_ = std::make_shared<Ellipsoid>(std::make_shared<EllipsoidRadii>(armLength, armLength, armLength),
                                            invHips * rightArmBind_);
  leftReach_ = std::make_shared<Ellipsoid>(std::make_shared<EllipsoidRadii>(armLength, armLength, armLength),
                                           invHips * leftArmBind_);
  torso_ = std::make_shared<TorsoShape>();
  torso_->Init(b.Hips, b.Spine3, torsoHeight);
  // A first option of -0.4 gives width 0.4, depth about 0.313 and a false side flag; zero also
  // gives false.
  const float width = std::fabs(options.first);
  pelvis_ = std::make_shared<PelvisShape>();
  pelvis_->Init(torso_, b.Hips, b.Spine3, width, width * kPelvisDepthRatio, torsoHeight);
  const bool side = options.first > 0.0f;
  rightClearance_ = std::make_unique<ArmClearanceSolver>(std::make_shared<SideFlag>(SideFlag{side}), torso_, pelvis_,
                                                         rightReach_, shoulderY, hipsBind_, spine3Bind_);
  leftClearance_ = std::make_unique<ArmClearanceSolver>(std::make_shared<SideFlag>(SideFlag{side}), torso_, pelvis_,
                                                        leftReach_, shoulderY, hipsBind_, spine3Bind_);
}

void IkRigBuilder::SetBodyFrames(const Matrix4x4& hips, const Matrix4x4& spine3) {
  hipsFrame_ = hips;
  spine3Frame_ = spine3;
  // Rebuild does not pass stored frames to new shapes, so call this again after it.
  if (torso_) torso_->SetMatrices(hips, spine3);
  if (pelvis_) pelvis_->SetMatrices(hips, spine3);
}

}  // namespace appweave
