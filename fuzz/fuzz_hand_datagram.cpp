// Entry point for the hand and controller datagram parsers of HandDatagramReceiver (the receiver
// is never started, so no socket is opened). A parsed frame must only hold usable values: valid
// rotations of unit length, valid positions finite, invalid joints at the identity.
#include <cmath>
#include <cstdint>
#include <span>

#include "app/tracking/HandDatagramReceiver.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

bool IsUnit(const engine::Quaternion& q) {
  const double sq = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                    static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w;
  return std::isfinite(sq) && std::fabs(sq - 1.0) < 1e-3;
}

bool IsIdentity(const engine::Quaternion& q) {
  return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}

bool IsFinite(const engine::Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckPose(const appweave::HandPose& pose) {
  for (std::size_t j = 0; j < pose.JointRotations.size(); ++j) {
    if (pose.JointValid[j]) {
      Require(IsUnit(pose.JointRotations[j]), "valid joint rotation is not of unit length");
    } else {
      Require(IsIdentity(pose.JointRotations[j]), "invalid joint rotation is not the identity");
    }
  }
  Require(!pose.WristValid || IsUnit(pose.WristRotation), "valid wrist rotation not unit");
  Require(!pose.PositionValid || IsFinite(pose.Position), "valid position is not finite");
}

void CheckHand(const appweave::ControllerHand& hand) {
  Require(!hand.PositionValid || IsFinite(hand.Position), "valid controller position not finite");
  Require(!hand.ValueValid || std::isfinite(hand.Value), "valid controller value not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto frame = appweave::HandDatagramReceiver::ParseHandFrame(bytes)) {
    Require(size >= 14, "frame parsed from a datagram shorter than its header");
    CheckPose(frame->Side0);
    CheckPose(frame->Side1);
  }
  // One receiver for the whole run: it warns about a bad controller datagram only once.
  static appweave::HandDatagramReceiver receiver(0);
  const appweave::ControllerFrame controller = receiver.ParseControllerDatagram(bytes);
  if (controller.Present) {
    Require(size == 137, "controller frame parsed from a datagram of another length");
    CheckHand(controller.First);
    CheckHand(controller.Second);
  }
  return 0;
}
