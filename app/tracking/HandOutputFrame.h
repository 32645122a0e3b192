// A processed two-hand frame that the hand input controller raises on the main thread.
#pragma once

#include <array>

#include "app/tracking/HandPose.h"

namespace appweave {

struct HandOutput {
  bool Tracked = false;
  engine::Quaternion WristRotation = kIdentityRotation;
  bool WristValid = false;
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  bool PositionValid = false;
  std::array<engine::Quaternion, 16> JointRotations{};  // zero quaternions when no hand
  std::array<bool, 16> JointValid{};
};

struct HandOutputFrame {
  double Timestamp = 0.0;
  float Yaw = 0.0f;  // degrees
  HandOutput First;
  HandOutput Second;
};

}  // namespace appweave
