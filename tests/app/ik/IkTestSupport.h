// Helpers of the IK tests and the IK benchmark: the test humanoid with its SkeletonPose, IkRig and
// builder, the pose arrays the body pass takes, forward kinematics of a solved pose, a pose with a
// hand pressed into the chest, and a scoped edit of the body-shape settings. No GoogleTest here,
// so the benchmark can link it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/avatar/SkeletonPose.h"
#include "app/ik/BodyShapeSettings.h"
#include "app/ik/IkRig.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::test_support {

struct IkRigFixture {
  HumanoidFixture humanoid;
  engine::Ref<SkeletonPose> pose;
  engine::Ref<IkRig> rig;
  // A T-pose in the body pass's form: one entry per skeleton bone.
  std::vector<engine::Vector3> positions;
  std::vector<engine::Quaternion> rotations;
};

// The test humanoid at origin with its pose component on the armature, an IkRig (and builder) on
// the same object, built, with the options (scale, 0) and the four weights. Main thread.
IkRigFixture BuildIkRigFixture(float scale, const std::array<float, 4>& weights = {0.0f, 0.0f, 0.0f, 0.0f},
                               engine::Vector3 origin = engine::Vector3::zero);

// The 25 rig bones' local matrices of the humanoid as built (rig order): the avatar pass's input.
std::vector<engine::Matrix4x4> RigRestLocals(const HumanoidFixture& humanoid);

// World matrices (relative to the armature's parent) of the 55 bones after the pose is written
// the way pose application writes it: bone 0 takes position and rotation, bone 1 its position,
// every bone its rotation; other positions are the rig's own local offsets.
std::vector<engine::Matrix4x4> PoseWorld(const IkRigFixture& f, std::span<const engine::Vector3> positions,
                                         std::span<const engine::Quaternion> rotations);

// Rotations that bend the arm (right or left) so that its hand reaches worldTarget (relative to
// the armature's parent), elbow bending downward; the rest of rotations is left as it is.
void PoseHandAt(const IkRigFixture& f, std::span<const engine::Vector3> positions,
                std::span<engine::Quaternion> rotations, bool left, engine::Vector3 worldTarget);

// A right-hand target inside the chest of the test humanoid (1 m hip height), and a resting one
// beside the hips.
inline constexpr engine::Vector3 kHandInChest{0.06f, 1.24f, 0.07f};
inline constexpr engine::Vector3 kHandAtRest{0.2f, 0.93f, 0.02f};

// Restores the shared body-shape settings when it leaves scope, so a test may edit them.
class ScopedBodyShapeSettings {
 public:
  ScopedBodyShapeSettings()
      : torso_(BodyShapeSettings::Instance().Torso()), pelvis_(BodyShapeSettings::Instance().Pelvis()) {}
  ~ScopedBodyShapeSettings() {
    BodyShapeSettings::Instance().Torso() = torso_;
    BodyShapeSettings::Instance().Pelvis() = pelvis_;
  }
  ScopedBodyShapeSettings(const ScopedBodyShapeSettings&) = delete;
  ScopedBodyShapeSettings& operator=(const ScopedBodyShapeSettings&) = delete;
  TorsoSettings& Torso() { return BodyShapeSettings::Instance().Torso(); }
  PelvisSettings& Pelvis() { return BodyShapeSettings::Instance().Pelvis(); }

 private:
  TorsoSettings torso_;
  PelvisSettings pelvis_;
};

bool AllFinite(std::span<const engine::Vector3> values);
bool AllFinite(std::span<const engine::Quaternion> values);

}  // namespace appweave::test_support
