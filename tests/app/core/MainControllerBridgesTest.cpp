// The device bridges in the studio: start-up wires and starts the platform's bridges, hand
// datagrams recorded during a take are listed in its record and read back, and the live update
// poses the character's hands from the datagrams and hands their anchors to the hand input.
// Datagrams come from the fake service's hand device over loopback UDP.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/bridges/GloveBridge.h"
#include "app/bridges/HandBridge.h"
#include "app/bridges/RokokoBridge.h"
#include "app/core/AppState.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/ik/IkRigFactory.h"
#include "app/tracking/HandInputComponent.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/StudioTestSupport.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tools/fake_tracking_service/HandDatagrams.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::Frame;

constexpr float kTolRotation = 1e-4f;  // quaternion components
constexpr float kTolYawDeg = 0.5f;

// Quaternions equal as rotations (q and -q are the same rotation).
::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected) {
  const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
  const float s = dot < 0.0f ? -1.0f : 1.0f;
  const float d = std::fmax(std::fmax(std::fabs(s * actual.x - expected.x), std::fabs(s * actual.y - expected.y)),
                            std::fmax(std::fabs(s * actual.z - expected.z), std::fabs(s * actual.w - expected.w)));
  if (d <= kTolRotation) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                                       << actual.w << ") is not (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ", " << expected.w << ")";
}

// Both hands tracked with full confidence, every joint at identity.
HandPoseFrame TwoHands(double timestamp) {
  HandPoseFrame frame;
  frame.Timestamp = timestamp;
  for (HandPose* hand : {&frame.Side0, &frame.Side1}) {
    hand->Confidence = 1.0f;
    hand->WristValid = true;
    hand->JointValid.fill(true);
  }
  return frame;
}

class BridgesTest : public test_support::StudioTest {
 protected:
  void BeforeStart() override {
    InstallIkRig();
    fixture_ = test_support::BuildIkRigFixture(1.0f);
    controller->DeviceBridges->CharacterTemplate = fixture_.humanoid.avatar;
    controller->DeviceBridges->Platform = engine::RuntimePlatform::LinuxPlayer;
    AppSettings& settings = *AppState::Settings;
    settings.PoseModeEnabled = true;
    settings.PoseMode = static_cast<std::int32_t>(ReportedModeKind::HandDatagrams);
  }
  HandInputController& Hands() { return controller->DeviceBridges->HandInput()->Controller(); }
  std::shared_ptr<HandBridge> Bridge() {
    return std::dynamic_pointer_cast<HandBridge>(controller->DeviceBridges->SourceKind4);
  }

  // Sends the frame as a datagram to the hand input's receiver and waits until it is queued.
  // One sender for the whole test: the receiver follows one device.
  void Send(const HandPoseFrame& frame) {
    HandInputController& hands = Hands();
    ASSERT_TRUE(hands.IsRunning());
    if (!sender_) sender_ = std::make_unique<fake_service::HandDatagramSender>("127.0.0.1", hands.Receiver()->BoundPort());
    const std::size_t queued = hands.QueuedHandFrames();
    ASSERT_TRUE(sender_->Send(fake_service::EncodeHandDatagram(frame)));
    // No frame runs meanwhile: the hand input would take the datagram off the queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (hands.QueuedHandFrames() == queued && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(hands.QueuedHandFrames(), queued);
  }

  // Mode 1 with the live character bound from the selected profile.
  void ReadyWithCharacter() {
    ReachReady();
    ASSERT_TRUE(RunUntil(
        [&] {
          if (controller->LiveCharacter.Object) return true;
          Feed(Frame(nextFrameId++, 3));
          return false;
        },
        1.0, 0.02));
  }

  // One live frame: a tracked object frame solved on the character, after the hand input has
  // taken what was sent.
  void LiveFrame() {
    engine::PlayerLoop::RunFrame(0.02, 0.02);
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.02, 0.02);
  }

  Vector3 BonePosition(std::int32_t bone) {
    return controller->LiveCharacter.Pose->Bones()[static_cast<std::size_t>(bone)].GetWorldPosition();
  }
  Quaternion BoneRotation(std::int32_t bone) {
    return controller->LiveCharacter.Pose->Bones()[static_cast<std::size_t>(bone)].Transform()->rotation();
  }

  test_support::IkRigFixture fixture_;

 private:
  test_support::ScopedDeviceBridges bridges_;
  std::unique_ptr<fake_service::HandDatagramSender> sender_;
};

TEST_F(BridgesTest, StartUpWiresAndStartsTheHandBridgeAloneOnLinux) {
  PlatformVariantSet& set = *controller->DeviceBridges;
  const auto bridge = Bridge();
  ASSERT_NE(bridge, nullptr);
  ASSERT_TRUE(set.HandInput());
  // The component the scene gave the set is the one wired up.
  EXPECT_EQ(set.gameObject()->GetComponents<HandInputComponent>().size(), 1u);
  EXPECT_EQ(bridge->Controller, &Hands());
  EXPECT_EQ(bridge->HandController(), &Hands());
  EXPECT_EQ(set.SourceKind2, nullptr);
  EXPECT_EQ(set.SourceKind3, nullptr);
  ASSERT_EQ(controller->ActiveBridges().size(), 1u);
  EXPECT_EQ(controller->ActiveBridges()[0], bridge);
  // Started: the hand input follows the hand source setting, so its receiver runs, and stops
  // when another source is chosen.
  EXPECT_TRUE(Hands().IsRunning());
  AppState::Settings->PoseMode = static_cast<std::int32_t>(ReportedModeKind::Body);
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  EXPECT_FALSE(Hands().IsRunning());
  EXPECT_EQ(controller->GetBridgeStorePath(4), bridge->Writer()->Path());
  EXPECT_EQ(controller->GetBridgeStorePath(2), "");
}

TEST_F(BridgesTest, OnWindowsTheThreeBridgesAreMadeAndConfiguredAndAGivenOneIsKept) {
  const auto set = engine::GameObject::Create("Windows")->AddComponent<PlatformVariantSet>();
  set->Platform = engine::RuntimePlatform::WindowsPlayer;
  const auto given = std::make_shared<HandBridge>();
  set->SourceKind4 = given;
  DeviceBridgeConfig config;
  config.ReceiverPort = 14053;
  set->ConnectDeviceBridges(config);
  set->ConnectDeviceBridges(config);  // again: nothing is added twice
  EXPECT_EQ(set->gameObject()->GetComponents<HandInputComponent>().size(), 1u);
  HandInputController* hands = &set->HandInput()->Controller();
  EXPECT_NE(hands, &Hands());
  EXPECT_EQ(set->SourceKind4, given);
  EXPECT_EQ(given->Controller, hands);
  const auto rokoko = std::dynamic_pointer_cast<RokokoBridge>(set->SourceKind3);
  ASSERT_NE(rokoko, nullptr);
  EXPECT_EQ(rokoko->Source.Port, 14053);
  EXPECT_NE(std::dynamic_pointer_cast<GloveBridge>(set->SourceKind2), nullptr);
  const auto active = set->GetActiveSources();
  ASSERT_EQ(active.size(), 3u);
  EXPECT_EQ(active[0], set->SourceKind3);
  EXPECT_EQ(active[1], set->SourceKind2);
  EXPECT_EQ(active[2], set->SourceKind4);
}

TEST_F(BridgesTest, ARecordedTakeListsTheHandStoreWithTheFramesSent) {
  ReachReady();
  Send(TwoHands(50.0));  // before the take: not recorded
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  controller->TakeName = "Hands";
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  const std::vector<double> times = {100.0, 100.5, 101.0};
  for (const double time : times) {
    HandPoseFrame frame = TwoHands(time);
    frame.Side0.WristRotation = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    Send(frame);
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.02, 0.02);
  }
  controller->RequestStopRecording = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));

  const auto& takes = AppState::CurrentWorkspace->Takes;
  ASSERT_EQ(takes.size(), 1u);
  ASSERT_FALSE(takes[0]->DataPath4.empty());
  EXPECT_EQ(takes[0]->DataPath2, "");
  EXPECT_EQ(takes[0]->DataPath3, "");
  const std::string path = StoragePaths::ResolveRelative(*AppState::CurrentWorkspace, takes[0]->DataPath4);
  const PacketStoreReader<HandFrameMessage> reader(path, &HandBridge::Decode);
  ASSERT_EQ(reader.Count(), static_cast<std::int32_t>(times.size()));
  for (std::size_t i = 0; i < times.size(); ++i) {
    const HandFrameMessage& message = reader.Records()[i].Message;
    EXPECT_EQ(message.Time, times[i]);
    EXPECT_TRUE(message.FirstHand.Tracked);
    EXPECT_TRUE(SameRotation(message.FirstHand.WristRotation, Quaternion(0.0f, 0.6f, 0.0f, 0.8f)));
  }
}

TEST_F(BridgesTest, DatagramRotationsPoseTheLiveCharactersHands) {
  ReadyWithCharacter();
  // Device wrists, no positions (so no yaw calibration): side 0 a quarter turn about the
  // device's x axis, side 1 a quarter turn about its z axis.
  const float h = std::sqrt(0.5f);
  HandPoseFrame frame = TwoHands(1.0);
  frame.Side0.WristRotation = Quaternion(h, 0.0f, 0.0f, h);
  frame.Side1.WristRotation = Quaternion(0.0f, 0.0f, h, h);
  Send(frame);
  LiveFrame();
  // Side 0 is the first hand of the hand bone list, the right hand: its device rotation turned
  // into the studio's frame (x, y, z -> z, y, -x: a quarter turn about -z), then a quarter turn
  // about up: (0, h, 0, h) * (0, 0, -h, h) = (-0.5, 0.5, -0.5, 0.5). Side 1, the left hand:
  // (x, y, z -> -z, y, x: a quarter turn about -x), then a quarter turn about down:
  // (0, -h, 0, h) * (-h, 0, 0, h) = (-0.5, -0.5, -0.5, 0.5).
  EXPECT_TRUE(SameRotation(BoneRotation(SkeletonDefinition::RightHand), Quaternion(-0.5f, 0.5f, -0.5f, 0.5f)));
  EXPECT_TRUE(SameRotation(BoneRotation(SkeletonDefinition::LeftHand), Quaternion(-0.5f, -0.5f, -0.5f, 0.5f)));
}

TEST_F(BridgesTest, TheLiveUpdateHandsTheCharactersHandPositionsToTheHandInput) {
  ReadyWithCharacter();
  HandInputController& hands = Hands();
  hands.CalibrationSamples = 1;
  hands.Acquisition.AcquireFrames = 0;
  LiveFrame();
  const Vector3 left = BonePosition(SkeletonDefinition::LeftHand);
  const Vector3 right = BonePosition(SkeletonDefinition::RightHand);
  ASSERT_GT((right - left).magnitude(), hands.CalibrationMinSpan);
  EXPECT_FALSE(hands.HasCalibration());

  // The device sees its first hand where the character's left hand is and its second where the
  // right one is: the anchors (left, then right) span the same direction, so the yaw between
  // device and character is 0 (it would be 180 with the anchors the other way round).
  HandPoseFrame frame = TwoHands(2.0);
  frame.Side0.Position = left;
  frame.Side0.PositionValid = true;
  frame.Side1.Position = right;
  frame.Side1.PositionValid = true;
  Send(frame);
  LiveFrame();
  ASSERT_TRUE(hands.HasCalibration());
  EXPECT_NEAR(hands.CalibratedYaw(), 0.0f, kTolYawDeg);
}

}  // namespace
}  // namespace appweave
