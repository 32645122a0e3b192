// Hand data received from an external hand-tracking source: per hand a confidence, 16 joint
// rotations with valid flags, a wrist rotation and an optional position; and the controller
// frames of hand-held controllers that arrive on the same port.
#pragma once

#include <array>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

inline constexpr engine::Quaternion kIdentityRotation{0.0f, 0.0f, 0.0f, 1.0f};

struct HandPose {
  float Confidence = 0.0f;
  std::array<engine::Quaternion, 16> JointRotations = MakeIdentityJoints();
  std::array<bool, 16> JointValid = {};
  engine::Quaternion WristRotation = kIdentityRotation;
  bool WristValid = false;
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  bool PositionValid = false;

  static constexpr std::array<engine::Quaternion, 16> MakeIdentityJoints() {
    std::array<engine::Quaternion, 16> joints{};
    for (auto& joint : joints) joint = kIdentityRotation;
    return joints;
  }
};

struct HandPoseFrame {
  double Timestamp = 0.0;  // seconds, as sent by the device
  HandPose Side0;
  HandPose Side1;
};

// One hand record of a controller datagram.
struct ControllerHand {
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  bool PositionValid = false;
  float Value = 0.0f;  // analog value (trigger or grip)
  bool ValueValid = false;
  engine::Quaternion Rotation = kIdentityRotation;
  bool RotationValid = false;
};

struct ControllerFrame {
  bool Present = false;
  double Timestamp = 0.0;
  ControllerHand First;
  ControllerHand Second;
};

}  // namespace appweave
