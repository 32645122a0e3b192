// Yaw calibration between the hand-tracking device and the avatar, its smoothing, and the
// conversion of processed hand frames into hand bone rotations.
#include <algorithm>
#include <cmath>

#include "app/tracking/HandInputController.h"
#include "app/tracking/HandRotationMath.h"

namespace appweave {

using hand_math::DeltaAngle;

// Maps any finite angle into [-180, 180). std::fmod keeps the sign of its first argument, so a
// negative remainder is moved up by a full turn first: 190 gives 370, then 10, then -170, while
// -190 gives -10, then 350, then 170. Exactly 180 comes out as -180.
float HandInputController::WrapAngle(float degrees) {
  float wrapped = std::fmod(degrees + 180.0f, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped - 180.0f;
}

engine::Quaternion HandInputController::NormalizeOrIdentity(engine::Quaternion q) {
  return hand_math::NormalizeOr(q, kIdentityRotation);
}

bool HandInputController::IsUsableRotation(engine::Quaternion q) {
  return hand_math::IsUsableRotation(q);
}

engine::Quaternion HandInputController::ConvertHandRotation(bool flag, engine::Quaternion q) {
  const engine::Quaternion zero{0.0f, 0.0f, 0.0f, 0.0f};
  // Unusable input becomes the zero quaternion instead of identity, so it stays distinguishable
  // from a real rotation.
  const engine::Quaternion n = hand_math::NormalizeOr(q, zero);
  // A quarter turn about the vertical axis between the device's frame and the application's.
  const engine::Quaternion turned =
      flag ? engine::Quaternion(-n.z, n.y, n.x, n.w) : engine::Quaternion(n.z, n.y, -n.x, n.w);
  return hand_math::NormalizeOr(turned, zero);
}

void HandInputController::ResetCalibration() {
  calibratedYaw_ = 0.0f;
  hasCalibration_ = false;
  sampleCount_ = 0;
  lastPositionsSet_ = false;
}

void HandInputController::ResetSampling() {
  sampleCount_ = 0;
  lastPositionsSet_ = false;
}

// Unlike ResetSampling, this keeps the last positions, so the stillness test continues from them,
// and it also drops the run of disagreements.
void HandInputController::ClearSampling() {
  sampleCount_ = 0;
  disagreementCount_ = 0;
}

// Called repeatedly with the avatar's two points; returns true only on the call that stores a new
// yaw. Samples must come from an unbroken run, because lost tracking, movement or a short span
// starts the count again.
bool HandInputController::UpdateYawCalibration(engine::Vector3 a, engine::Vector3 b) {
  const HandTrackState& first = firstHand_;
  const HandTrackState& second = secondHand_;
  if (!first.Valid || !second.Valid || first.Confidence < CalibrationMinConfidence ||
      second.Confidence < CalibrationMinConfidence || !first.PositionValid ||
      !second.PositionValid) {
    ClearSampling();
    lastPositionsSet_ = false;
    return false;
  }
  const engine::Vector3 p1 = first.Position;
  const engine::Vector3 p2 = second.Position;
  auto horizontalMove = [](engine::Vector3 now, engine::Vector3 before) {
    const float dx = now.x - before.x;
    const float dz = now.z - before.z;
    return std::sqrt(dx * dx + dz * dz);
  };
  // The limit applies to movement since the previous call, not to the total drift over the run.
  if (lastPositionsSet_ && (horizontalMove(p1, lastFirst_) > CalibrationStillness ||
                            horizontalMove(p2, lastSecond_) > CalibrationStillness)) {
    ClearSampling();
    lastFirst_ = p1;
    lastSecond_ = p2;
    return false;
  }
  lastFirst_ = p1;
  lastSecond_ = p2;
  lastPositionsSet_ = true;
  // Height is dropped so that only the heading of the hand-to-hand line counts. When either line
  // is very short, small position errors would swing its direction widely, hence the minimum span.
  const engine::Vector3 d1(p2.x - p1.x, 0.0f, p2.z - p1.z);
  const engine::Vector3 d2(b.x - a.x, 0.0f, b.z - a.z);
  if (std::sqrt(d1.sqrMagnitude()) < CalibrationMinSpan ||
      std::sqrt(d2.sqrMagnitude()) < CalibrationMinSpan) {
    ClearSampling();
    return false;
  }
  const float angle = hand_math::SignedAngleUp(d1, d2);
  if (hasCalibration_) {
    const float diff = DeltaAngle(calibratedYaw_, angle);
    if (std::fabs(diff) <= RecalibrationAngle) {
      ClearSampling();
      return false;
    }
    ++disagreementCount_;
    // This gate applies only until the first sample is taken. With the defaults, the 60th
    // disagreeing call in a row takes sample one and the 89th completes the 30; beyond 90 degrees
    // of difference, sampling already starts on the fifth.
    if (sampleCount_ == 0) {
      const int needed = (std::fabs(diff) > 90.0f && RecalibrationFrames > 4)
                             ? 5
                             : std::max(1, RecalibrationFrames);
      if (disagreementCount_ < needed) return false;
    }
  }
  const auto size = static_cast<std::size_t>(std::max(1, CalibrationSamples));
  if (samples_.size() != size) samples_.assign(size, 0.0f);
  samples_[static_cast<std::size_t>(sampleCount_) % size] = angle;
  ++sampleCount_;
  if (sampleCount_ < CalibrationSamples) return false;
  // The median keeps a few outlying angles from shifting the result; for 30 samples it is the
  // sorted entry 15.
  std::vector<float> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  calibratedYaw_ = WrapAngle(sorted[sorted.size() / 2]);
  hasCalibration_ = true;
  ClearSampling();
  lastPositionsSet_ = false;
  return true;
}

// Exponential approach, so the speed hardly depends on the frame rate: at rate 5 and 0.02 s the
// step is about 0.095, closing 0.95 of a 10 degree gap. Uncalibrated, it heads for 180, which
// ApplyHand treats as no extra turn.
void HandInputController::SmoothYaw(float deltaTime) {
  const float target = hasCalibration_ ? calibratedYaw_ : 180.0f;
  const float diff = DeltaAngle(smoothedYaw_, target);
  if (std::fabs(diff) >= YawSnapAngle || YawSmoothingRate <= 0.0f) {
    smoothedYaw_ = target;
    return;
  }
  const float step = std::clamp(1.0f - std::exp(-deltaTime * YawSmoothingRate), 0.0f, 1.0f);
  smoothedYaw_ += diff * step;
}

void HandInputController::CreateRotationBuffer(std::size_t handBoneCount) {
  rotationBuffer_.assign(handBoneCount, kIdentityRotation);
}

void HandInputController::ApplyFrame(const HandOutputFrame& frame) {
  if (rotationBuffer_.size() != HandBoneCount()) CreateRotationBuffer();
  ApplyHand(0, 0, frame.First, frame.Yaw);
  ApplyHand(1, 16, frame.Second, frame.Yaw);
}

void HandInputController::ApplyHand(int side, std::size_t first, const HandOutput& hand,
                                    float yaw) {
  // A skipped hand keeps the rotations of its last applied frame.
  if (!hand.Tracked || !hand.WristValid || !IsUsableRotation(hand.WristRotation)) return;
  if (first + 16 > rotationBuffer_.size()) return;
  const bool flag = side == 1;
  engine::Quaternion wrist = hand_math::AngleAxisUp(flag ? -90.0f : 90.0f) *
                             ConvertHandRotation(flag, hand.WristRotation);
  // For example, a yaw of -170 gives -350, which DeltaAngle turns into 10. The turn is multiplied
  // on the left so that it acts about the world's up axis after the wrist rotation.
  const float delta = DeltaAngle(0.0f, yaw - 180.0f);
  if (std::fabs(delta) > 0.001f) wrist = hand_math::AngleAxisUp(delta) * wrist;
  rotationBuffer_[first] = NormalizeOrIdentity(wrist);
  // Ascending order matters: each parent entry must already hold this frame's accumulated
  // rotation. A joint without valid data simply follows its parent.
  for (std::size_t j = 1; j < 16; ++j) {
    const engine::Quaternion local =
        hand.JointValid[j] ? ConvertHandRotation(flag, hand.JointRotations[j]) : kIdentityRotation;
    const auto parent = static_cast<std::size_t>(JointParentTable[j]);
    rotationBuffer_[first + j] = NormalizeOrIdentity(rotationBuffer_[first + parent] * local);
  }
}

}  // namespace appweave
