// The fake service's hand device: its datagrams carry the motion it describes, the studio's
// receiver accepts them, and its hand input tracks both hands from them.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/tracking/HandDatagramReceiver.h"
#include "app/tracking/HandInputController.h"
#include "tools/fake_tracking_service/HandDatagrams.h"

namespace appweave::fake_service {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kTol = 1e-5f;

void ExpectQuaternion(const Quaternion& actual, const Quaternion& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
  EXPECT_NEAR(actual.z, expected.z, kTol);
  EXPECT_NEAR(actual.w, expected.w, kTol);
}

void ExpectVector(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
  EXPECT_NEAR(actual.z, expected.z, kTol);
}

TEST(HandDatagramsTest, TheDatagramCarriesTheDescribedMotion) {
  // At 0 s the wrists are straight and the fingers open (10° a joint: sin 5°, cos 5°); at 1 s
  // the wrists are turned 15° (sin 7.5°, cos 7.5°), the hands swayed 2 cm to +x and the fingers
  // closed (50°: sin 25°, cos 25°).
  const struct {
    double seconds;
    Quaternion wrist0, wrist1, finger;
    Vector3 position0, position1;
  } cases[] = {
      {0.0, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.0871557f, 0, 0, 0.9961947f}, {0.25f, 1.2f, 0.3f}, {-0.25f, 1.2f, 0.3f}},
      {1.0, {0, 0.1305262f, 0, 0.9914449f}, {0, -0.1305262f, 0, 0.9914449f}, {0.4226183f, 0, 0, 0.9063078f},
       {0.27f, 1.2f, 0.3f}, {-0.23f, 1.2f, 0.3f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::vector<std::uint8_t> bytes = EncodeHandDatagram(MakeHandFrame(c.seconds, 1700000000.25));
    const std::optional<HandPoseFrame> frame = HandDatagramReceiver::ParseHandFrame(bytes);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->Timestamp, 1700000000.25);
    const HandPose* hands[] = {&frame->Side0, &frame->Side1};
    const Quaternion wrists[] = {c.wrist0, c.wrist1};
    const Vector3 positions[] = {c.position0, c.position1};
    for (int side = 0; side < 2; ++side) {
      const HandPose& hand = *hands[side];
      EXPECT_FLOAT_EQ(hand.Confidence, 0.95f);
      EXPECT_TRUE(hand.WristValid);
      ExpectQuaternion(hand.WristRotation, wrists[side]);
      EXPECT_TRUE(hand.PositionValid);
      ExpectVector(hand.Position, positions[side]);
      ExpectQuaternion(hand.JointRotations[0], Quaternion(0, 0, 0, 1));
      for (std::size_t j = 0; j < 16; ++j) EXPECT_TRUE(hand.JointValid[j]) << j;
      for (std::size_t j = 1; j < 16; ++j) ExpectQuaternion(hand.JointRotations[j], c.finger);
    }
  }
}

TEST(HandDatagramsTest, SentDatagramsAreTrackedByTheStudiosHandInput) {
  HandInputController controller;
  controller.HandPort = 0;
  controller.AdvertiseEnabled = false;
  controller.FeedbackEnabled = false;
  controller.StartReceiver();
  ASSERT_TRUE(controller.IsRunning());
  HandDatagramSender sender("127.0.0.1", controller.Receiver()->BoundPort());
  // Three good frames in a row acquire a hand.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sender.Send(EncodeHandDatagram(MakeHandFrame(i / 60.0, 10.0 + i))));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (controller.QueuedHandFrames() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(controller.QueuedHandFrames(), 3u);
  std::vector<double> emitted;
  controller.SetFrameProcessedHandler([&](const HandOutputFrame& frame) { emitted.push_back(frame.Timestamp); });
  controller.ProcessQueues(1.0f, 1.0f / 60.0f);
  EXPECT_EQ(emitted, (std::vector<double>{10.0, 11.0, 12.0}));
  EXPECT_TRUE(controller.FirstHand().Valid);
  EXPECT_TRUE(controller.SecondHand().Valid);
  // The third frame's (2/60 s): swayed 0.02 sin(pi / 60) = 1.0467 mm to +x.
  ExpectVector(controller.SecondHand().Position, Vector3(-0.2489533f, 1.2f, 0.3f));
  controller.StopReceiver();
}

TEST(HandDatagramsTest, TheSenderRefusesWhatIsNotAnIPv4AddressAndPort) {
  const struct {
    const char* host;
    int port;
  } cases[] = {{"localhost", 14044}, {"127.0.0.1", 0}, {"127.0.0.1", 65536}, {"::1", 14044}};
  for (const auto& c : cases) {
    EXPECT_THROW(HandDatagramSender(c.host, c.port), std::runtime_error) << c.host << ":" << c.port;
  }
}

}  // namespace
}  // namespace appweave::fake_service
