// The hand input controller on a virtual clock: queueing, acquisition and release of each hand,
// feedback timing over loopback, controller frames, and the yaw calibration and bone rotations.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "app/tracking/HandInputComponent.h"
#include "app/tracking/HandInputController.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/tracking/HandDatagramBuilder.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

using test_support::HandDatagram;
using test_support::HandRecordFields;

HandPoseFrame GoodFrame(double timestamp, float confidence = 0.9f, int validJoints = 16) {
  HandPoseFrame frame;
  frame.Timestamp = timestamp;
  for (HandPose* pose : {&frame.Side0, &frame.Side1}) {
    pose->Confidence = confidence;
    pose->WristValid = true;
    pose->PositionValid = true;
    for (int j = 0; j < validJoints; ++j) pose->JointValid[static_cast<std::size_t>(j)] = true;
  }
  frame.Side0.Position = engine::Vector3(-0.3f, 1.0f, 0.0f);
  frame.Side1.Position = engine::Vector3(0.3f, 1.0f, 0.0f);
  return frame;
}

// A controller that runs without advertising, on an ephemeral port.
struct Rig {
  HandInputController controller;
  std::vector<HandOutputFrame> emitted;
  Rig() {
    controller.HandPort = 0;
    controller.SetFrameProcessedHandler(
        [this](const HandOutputFrame& frame) { emitted.push_back(frame); });
    controller.StartReceiver();
  }
};

TEST(HandInputControllerTest, NineFramesLeaveTheLastEightProcessedInOrder) {
  Rig rig;
  for (int i = 1; i <= 9; ++i) rig.controller.OnHandFrame(GoodFrame(i));
  EXPECT_EQ(rig.controller.QueuedHandFrames(), 8u);
  rig.controller.ProcessQueues(1.0f, 0.016f);
  ASSERT_EQ(rig.emitted.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(rig.emitted[i].Timestamp, static_cast<double>(i + 2));
  EXPECT_EQ(rig.controller.FramesReceived(), 9);
  EXPECT_EQ(rig.controller.QueuedHandFrames(), 0u);
}

TEST(HandInputControllerTest, AcquisitionNeedsThreeGoodFramesAndReleaseWaitsForTheHold) {
  struct Case {
    const char* name;
    float confidence;
    int validJoints;
    bool trackedAtThird;
  } cases[] = {
      {"good", 0.4f, 10, true},
      {"too few joints", 0.9f, 9, false},
      {"low confidence", 0.25f, 16, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    float now = 1.0f;
    for (int frame = 1; frame <= 3; ++frame) {
      rig.controller.OnHandFrame(GoodFrame(frame, c.confidence, c.validJoints));
      rig.controller.ProcessQueues(now, 0.016f);
      if (frame < 3) {
        EXPECT_FALSE(rig.controller.FirstHand().Valid) << c.name << frame;
      }
      now += 0.016f;
    }
    EXPECT_EQ(rig.controller.FirstHand().Valid, c.trackedAtThird) << c.name;
    EXPECT_EQ(rig.controller.IsAnyHandTracked(), c.trackedAtThird) << c.name;
  }

  // A tracked hand whose confidence drops stays tracked for the hold time, then is released.
  Rig rig;
  for (int frame = 1; frame <= 3; ++frame) {
    rig.controller.OnHandFrame(GoodFrame(frame));
    rig.controller.ProcessQueues(1.0f, 0.016f);
  }
  ASSERT_TRUE(rig.controller.FirstHand().Valid);
  rig.controller.OnHandFrame(GoodFrame(4, 0.1f));
  rig.controller.ProcessQueues(1.25f, 0.016f);
  EXPECT_TRUE(rig.controller.FirstHand().Valid);
  rig.controller.OnHandFrame(GoodFrame(5, 0.1f));
  rig.controller.ProcessQueues(1.35f, 0.016f);
  EXPECT_FALSE(rig.controller.FirstHand().Valid);
  EXPECT_FALSE(rig.controller.FirstHand().PositionValid);
}

TEST(HandInputControllerTest, SwapHandsFeedsTheFirstHandFromSideOne) {
  Rig rig;
  rig.controller.SwapHands = true;
  for (int frame = 1; frame <= 3; ++frame) {
    HandPoseFrame f = GoodFrame(frame);
    f.Side0.WristValid = false;
    rig.controller.OnHandFrame(f);
    rig.controller.ProcessQueues(1.0f, 0.016f);
  }
  EXPECT_TRUE(rig.controller.FirstHand().Valid);
  EXPECT_FALSE(rig.controller.SecondHand().Valid);
  EXPECT_FLOAT_EQ(rig.controller.FirstHand().Position.x, 0.3f);
}

TEST(HandInputControllerTest, ControllerFramesReplaceQueuedHandFrames) {
  Rig rig;
  rig.controller.OnHandFrame(GoodFrame(1));
  ControllerFrame controller;
  controller.Present = true;
  controller.Timestamp = 42.0;
  controller.First.RotationValid = true;
  controller.First.ValueValid = true;
  controller.First.Value = 1.0f;
  rig.controller.OnControllerFrame(controller);
  rig.controller.ProcessQueues(1.0f, 0.016f);
  ASSERT_EQ(rig.emitted.size(), 1u);
  EXPECT_EQ(rig.emitted[0].Timestamp, 42.0);
  EXPECT_TRUE(rig.emitted[0].First.WristValid);
  EXPECT_FALSE(rig.emitted[0].Second.WristValid);
  EXPECT_EQ(rig.controller.FramesReceived(), 2);
}

TEST(HandInputControllerTest, FeedbackGoesBackOverLoopbackWhileFramesArrive) {
  Rig rig;
  HandDatagramReceiver* receiver = rig.controller.Receiver();
  ASSERT_NE(receiver, nullptr);
  ASSERT_TRUE(receiver->IsRunning());
  const int device = ::socket(AF_INET, SOCK_DGRAM, 0);
  timeval timeout{0, 200000};
  ::setsockopt(device, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  target.sin_port = htons(static_cast<std::uint16_t>(receiver->BoundPort()));
  auto send = [&](std::uint8_t version, double timestamp) {
    const auto bytes = HandDatagram(version, timestamp, {HandRecordFields{}});
    const int before = rig.controller.FramesReceived();
    ::sendto(device, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
    return test_support::WaitFor([&] { return rig.controller.FramesReceived() == before + 1; });
  };
  auto receiveFeedback = [&] {
    std::uint8_t buffer[64];
    const ssize_t n = ::recv(device, buffer, sizeof buffer, 0);
    return n;
  };

  // Frames at 0.1 s intervals of virtual time; the first feedback goes out at 0.5 s, the next
  // one 0.5 s later.
  int feedbackCount = 0;
  float now = 0.1f;
  for (int i = 0; i < 10; ++i, now += 0.1f) {
    ASSERT_TRUE(send(i % 2 == 0 ? 3 : 4, i));
    rig.controller.ProcessQueues(now, 0.1f);
    if (rig.controller.FeedbackSent() > feedbackCount) {
      feedbackCount = rig.controller.FeedbackSent();
      EXPECT_EQ(receiveFeedback(), 17);
    }
  }
  EXPECT_EQ(feedbackCount, 2);
  EXPECT_TRUE(rig.controller.IsAnyHandTracked());

  // Silence beyond the frame time-out clears both hands and stops the feedback.
  rig.controller.ProcessQueues(now + 0.6f, 0.016f);
  EXPECT_FALSE(rig.controller.IsReceiving());
  EXPECT_FALSE(rig.controller.FirstHand().Valid);
  rig.controller.ProcessQueues(now + 2.0f, 0.016f);
  EXPECT_EQ(rig.controller.FeedbackSent(), 2);
  ::close(device);

  const auto bytes = HandInputController::BuildFeedback(1.5, 7);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(byte_reader::F64(bytes, 5), 1.5);
  EXPECT_EQ(byte_reader::U32(bytes, 13), 7u);
}

TEST(HandInputControllerTest, SourceSettingStartsAndStopsTheReceiver) {
  HandInputController controller;
  controller.HandPort = 0;
  std::pair<bool, int> source{true, 1};
  controller.StartRoutineOnce([&source] { return source; });
  EXPECT_FALSE(controller.IsRunning());
  source = {true, 4};
  controller.Update(0.0f, 0.016f);
  EXPECT_TRUE(controller.IsRunning());
  source = {false, 4};
  controller.Update(0.1f, 0.016f);
  EXPECT_FALSE(controller.IsRunning());
}

void Track(HandInputController& controller, engine::Vector3 first, engine::Vector3 second) {
  HandPoseFrame frame = GoodFrame(0);
  frame.Side0.Position = first;
  frame.Side1.Position = second;
  for (int i = 0; i < 3; ++i) {
    controller.OnHandFrame(frame);
    controller.ProcessQueues(1.0f, 0.0f);
  }
}

// Yaw calibration fixture: the device sees the first hand at the origin and the second one
// metre along +x; the rig's two points are a unit apart in the direction `degrees` about up from
// +x, so each call samples exactly that angle.
const engine::Vector3 kRigFirst(0.0f, 1.0f, 0.0f);

engine::Vector3 RigSecond(float degrees) {
  const float radians = degrees * 0.017453292f;
  return kRigFirst + engine::Vector3(std::cos(radians), 0.0f, -std::sin(radians));
}

// Calls the calibration with `degrees` until it finishes; returns the number of the call that
// finished it (1-based), or 0 when none did within `limit` calls.
int CallsToCalibrate(HandInputController& controller, float degrees, int limit = 200) {
  for (int call = 1; call <= limit; ++call) {
    if (controller.UpdateYawCalibration(kRigFirst, RigSecond(degrees))) return call;
  }
  return 0;
}

// Angles are compared to 1e-3 degrees: the sampled angle goes through float acos.
constexpr float kAngleTolerance = 1e-3f;

TEST(HandInputControllerTest, YawCalibrationTakesTheUpperMiddleOfThirtyDistinctSamples) {
  Rig rig;
  HandInputController& c = rig.controller;
  Track(c, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
  // Thirty distinct angles 60..89 in a scrambled order. Sorted, index 15 (the 16th smallest) is
  // 75; the lower middle would be 74 and the mean 74.5. Neither the last sample nor the one
  // stored at ring index 15 is 75, so taking either instead of the sorted middle shows too.
  std::vector<float> angles;
  for (int i = 0; i < 30; ++i) angles.push_back(60.0f + static_cast<float>((i * 7 + 3) % 30));
  ASSERT_NE(angles.back(), 75.0f);
  ASSERT_NE(angles[15], 75.0f);
  for (std::size_t i = 0; i < angles.size(); ++i) {
    const bool finished = c.UpdateYawCalibration(kRigFirst, RigSecond(angles[i]));
    EXPECT_EQ(finished, i + 1 == angles.size()) << "sample " << i;
  }
  ASSERT_TRUE(c.HasCalibration());
  EXPECT_NEAR(c.CalibratedYaw(), 75.0f, kAngleTolerance);

  EXPECT_FLOAT_EQ(HandInputController::WrapAngle(190.0f), -170.0f);
  EXPECT_FLOAT_EQ(HandInputController::WrapAngle(-180.0f), -180.0f);
}

TEST(HandInputControllerTest, YawRecalibrationWaitsForLastingDisagreement) {
  // Calibrated at 170 degrees, the calibration is fed a new angle until it calibrates again. A
  // disagreement must last RecalibrationFrames calls (5 when it is above 90 degrees) before the
  // 30 samples are taken, so the new calibration finishes on call N + 29.
  struct Case {
    const char* name;
    int recalibrationFrames;
    float angle;
    int finishingCall;  // 0: never within 200 calls
  } cases[] = {
      {"16 degrees off (across the +-180 seam): 60 calls of disagreement", 60, -174.0f, 89},
      {"14 degrees off (across the seam): within the tolerance, kept", 60, -176.0f, 0},
      {"100 degrees off: 5 calls of disagreement are enough", 60, -90.0f, 34},
      {"100 degrees off with a gate of 3 calls: the gate as set", 3, -90.0f, 32},
      {"16 degrees off with a gate of 0 calls: at least one", 0, -174.0f, 30},
  };
  for (const Case& test : cases) {
    Rig rig;
    HandInputController& c = rig.controller;
    c.RecalibrationFrames = test.recalibrationFrames;
    Track(c, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
    ASSERT_EQ(CallsToCalibrate(c, 170.0f), 30) << test.name;
    EXPECT_EQ(CallsToCalibrate(c, test.angle), test.finishingCall) << test.name;
    EXPECT_NEAR(c.CalibratedYaw(), test.finishingCall != 0 ? test.angle : 170.0f,
                kAngleTolerance)
        << test.name;
  }
}

TEST(HandInputControllerTest, YawDisagreementMustBeUnbrokenAndTheToleranceIsInclusive) {
  Rig rig;
  HandInputController& c = rig.controller;
  Track(c, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
  ASSERT_EQ(CallsToCalibrate(c, 170.0f), 30);
  // 59 calls of disagreement, then one that agrees: the count starts over.
  for (int i = 0; i < 59; ++i) ASSERT_FALSE(c.UpdateYawCalibration(kRigFirst, RigSecond(-174.0f)));
  ASSERT_FALSE(c.UpdateYawCalibration(kRigFirst, RigSecond(-176.0f)));
  EXPECT_EQ(CallsToCalibrate(c, -174.0f), 89);

  // A difference of exactly the recalibration angle is no disagreement (0 and 90 degrees are
  // sampled exactly).
  Rig exact;
  HandInputController& e = exact.controller;
  e.RecalibrationAngle = 90.0f;
  Track(e, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
  ASSERT_EQ(CallsToCalibrate(e, 0.0f), 30);
  ASSERT_EQ(e.CalibratedYaw(), 0.0f);
  EXPECT_EQ(CallsToCalibrate(e, 90.0f), 0);
  EXPECT_EQ(CallsToCalibrate(e, -90.0f), 0);
}

TEST(HandInputControllerTest, SmoothedYawDecaysAtRateFiveAndSnapsFromThirtyDegrees) {
  // Without a calibration the smoothed yaw stays at 180.
  HandInputController fresh;
  fresh.SmoothYaw(0.1f);
  EXPECT_FLOAT_EQ(fresh.SmoothedYaw(), 180.0f);

  Rig rig;
  HandInputController& c = rig.controller;
  Track(c, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
  ASSERT_EQ(c.SmoothedYaw(), 180.0f);
  ASSERT_EQ(CallsToCalibrate(c, 170.0f), 30);
  // 10 degrees to go: one step of 0.1 s covers 1 - e^(-0.1 * 5) of it (39.35 %).
  const float target = c.CalibratedYaw();
  c.SmoothYaw(0.1f);
  EXPECT_NEAR(c.SmoothedYaw(), 180.0f + (target - 180.0f) * (1.0f - std::exp(-0.5f)),
              kAngleTolerance);
  EXPECT_NEAR(c.SmoothedYaw(), 176.0653f, kAngleTolerance);
  for (int i = 0; i < 100; ++i) c.SmoothYaw(0.1f);
  EXPECT_NEAR(c.SmoothedYaw(), target, kAngleTolerance);

  // 40 degrees away (across the seam): taken at once, whatever the frame time.
  c.RecalibrationFrames = 1;
  ASSERT_EQ(CallsToCalibrate(c, -150.0f), 30);
  c.SmoothYaw(0.001f);
  EXPECT_NEAR(c.SmoothedYaw(), -150.0f, kAngleTolerance);

  // A rate of 0 snaps small differences too.
  c.YawSmoothingRate = 0.0f;
  ASSERT_EQ(CallsToCalibrate(c, -130.0f), 30);
  c.SmoothYaw(0.001f);
  EXPECT_NEAR(c.SmoothedYaw(), -130.0f, kAngleTolerance);
}

TEST(HandInputControllerTest, ApplyFrameComposesJointsOnTheirParents) {
  HandInputController controller;
  HandOutputFrame frame;
  frame.Yaw = 180.0f;
  frame.First.Tracked = true;
  frame.First.WristValid = true;
  frame.First.WristRotation = kIdentityRotation;
  for (auto& joint : frame.First.JointRotations) joint = kIdentityRotation;
  const float half = 0.5f * 30.0f * 0.017453292f;
  frame.First.JointRotations[1] = engine::Quaternion(std::sin(half), 0.0f, 0.0f, std::cos(half));
  frame.First.JointValid[1] = true;
  frame.First.JointValid[2] = false;  // inherits joint 1's rotation
  controller.ApplyFrame(frame);
  const auto& buffer = controller.RotationBuffer();
  ASSERT_EQ(buffer.size(), 32u);
  const engine::Quaternion j1 = buffer[1];
  const engine::Quaternion j2 = buffer[2];
  EXPECT_NEAR(j2.x, j1.x, 1e-6f);
  EXPECT_NEAR(j2.y, j1.y, 1e-6f);
  EXPECT_NEAR(j2.z, j1.z, 1e-6f);
  EXPECT_NEAR(j2.w, j1.w, 1e-6f);
  // The untracked second hand leaves its entries at identity.
  EXPECT_EQ(buffer[16].w, 1.0f);
  // The wrist is the device rotation turned a quarter about up: never identity.
  EXPECT_LT(std::fabs(buffer[0].w), 0.99f);
}

TEST(HandInputControllerTest, ComponentAdvertisesAtStartAndStopsWhenDestroyed) {
  engine::PlayerLoop::Reset();
  auto object = engine::GameObject::Create("hands");
  auto component = object->AddComponent<HandInputComponent>();
  HandInputController& controller = component->Controller();
  controller.HandPort = 0;
  controller.DiscoveryPort = 0;
  controller.StartRoutineOnce([] { return std::pair<bool, int>{true, 4}; });
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  ASSERT_NE(controller.Responder(), nullptr);
  EXPECT_TRUE(controller.Responder()->IsRunning());
  EXPECT_TRUE(controller.IsRunning());
  engine::Object::DestroyImmediate(object);
  EXPECT_FALSE(controller.IsRunning());
  engine::PlayerLoop::Reset();
}

}  // namespace
}  // namespace appweave
