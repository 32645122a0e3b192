// One two-hand frame of the hand input controller as recorded with a take: the datagram's time,
// the controller's per-frame yaw, and per hand the tracked flag, wrist, position and the joint
// arrays (null or of any length on the wire; 16 when made from a controller frame).
#pragma once

#include <optional>
#include <vector>

#include "app/tracking/HandOutputFrame.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct HandRecord {
  bool Tracked = false;
  engine::Quaternion WristRotation{0.0f, 0.0f, 0.0f, 1.0f};
  bool WristValid = false;
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  bool PositionValid = false;
  std::optional<std::vector<engine::Quaternion>> JointRotations;
  std::optional<std::vector<bool>> JointValid;
  bool operator==(const HandRecord&) const = default;
};

struct HandFrameMessage {
  static constexpr const char* kPacketTypeName = "HandFrameMessage";
  double Time = 0.0;
  float Value = 0.0f;  // the controller's yaw, degrees
  HandRecord FirstHand;
  HandRecord SecondHand;
  bool operator==(const HandFrameMessage&) const = default;

  static HandFrameMessage FromOutput(const HandOutputFrame& frame);
  // Joint entries past 16 are dropped, missing ones are zero rotations and invalid.
  HandOutputFrame ToOutput() const;
};

}  // namespace appweave
