// `IkRigBuilder`: the companion component of the IK rig on a character's game object. It owns
// what the arm clearance needs: the torso and pelvis shapes, each arm's reach sphere in hips rest
// space and the two clearance solvers, all rebuilt as a whole from the rig options (Rebuild), and
// it hands the current hips and upper-spine matrices to the shapes every frame (SetBodyFrames).
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "app/avatar/seams/IkRigSeam.h"
#include "app/ik/ArmClearanceSolver.h"
#include "app/ik/Ellipsoid.h"
#include "app/ik/PelvisShape.h"
#include "app/ik/TorsoShape.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

// The 13 bones the builder measures and binds.
struct IkRigBuilderBones {
  engine::Ref<engine::Transform> Hips, Spine, Spine1, Spine2, Spine3;
  engine::Ref<engine::Transform> RightShoulder, RightArm, RightForeArm, RightHand;
  engine::Ref<engine::Transform> LeftShoulder, LeftArm, LeftForeArm, LeftHand;
};

class IkRigBuilder : public engine::MonoBehaviour {
 public:
  // The pelvis depth as a fraction of its width (both follow |Scale|).
  static constexpr float kPelvisDepthRatio = 0.78215533f;

  IkRigBuilder() = default;
  // A copy keeps the options only; bones, shapes and solvers come from the copy's own SetBones and
  // Rebuild.
  IkRigBuilder(const IkRigBuilder& other);

  // Stores the bones and reads the rest (bind) local-to-world matrices of Hips, Spine3, RightArm
  // and LeftArm.
  void SetBones(const IkRigBuilderBones& bones);
  // Replaces reach spheres, shapes and both clearance solvers, sized from the bones' current
  // local positions (arm length from the right arm, for both arms) and the options (first value:
  // Scale, whose sign sets the solvers' side flag and whose magnitude the pelvis width). Needs
  // SetBones (InvalidOperationError) and the body-shape settings (InvalidDataError when missing).
  void Rebuild(const IkRigOptions& options);
  // The current world matrices of Hips and Spine3, for the shapes' bend.
  void SetBodyFrames(const engine::Matrix4x4& hips, const engine::Matrix4x4& spine3);

  // Null until the first Rebuild.
  ArmClearanceSolver* RightClearance() const { return rightClearance_.get(); }
  ArmClearanceSolver* LeftClearance() const { return leftClearance_.get(); }
  const std::shared_ptr<TorsoShape>& Torso() const { return torso_; }
  const std::shared_ptr<PelvisShape>& Pelvis() const { return pelvis_; }
  const std::shared_ptr<Ellipsoid>& RightReach() const { return rightReach_; }
  const std::shared_ptr<Ellipsoid>& LeftReach() const { return leftReach_; }
  // The options of the last Rebuild; none before it.
  const std::optional<IkRigOptions>& Options() const { return options_; }
  const engine::Matrix4x4& HipsBindMatrix() const { return hipsBind_; }
  const engine::Matrix4x4& Spine3BindMatrix() const { return spine3Bind_; }
  const engine::Matrix4x4& RightArmBindMatrix() const { return rightArmBind_; }
  const engine::Matrix4x4& LeftArmBindMatrix() const { return leftArmBind_; }
  const engine::Matrix4x4& HipsFrame() const { return hipsFrame_; }
  const engine::Matrix4x4& Spine3Frame() const { return spine3Frame_; }
  const std::optional<IkRigBuilderBones>& Bones() const { return bones_; }

 private:
  std::unique_ptr<ArmClearanceSolver> rightClearance_;
  std::unique_ptr<ArmClearanceSolver> leftClearance_;
  std::shared_ptr<TorsoShape> torso_;
  std::shared_ptr<PelvisShape> pelvis_;
  std::shared_ptr<Ellipsoid> rightReach_;
  std::shared_ptr<Ellipsoid> leftReach_;
  engine::Matrix4x4 hipsBind_;
  engine::Matrix4x4 spine3Bind_;
  engine::Matrix4x4 rightArmBind_;
  engine::Matrix4x4 leftArmBind_;
  std::optional<IkRigBuilderBones> bones_;
  std::optional<IkRigOptions> options_;
  engine::Matrix4x4 hipsFrame_;
  engine::Matrix4x4 spine3Frame_;
};

}  // namespace appweave
