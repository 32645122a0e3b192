/*
 * Drives the hand, glove, Rokoko and empty bridges and checks three kinds of result: live state,
 * the records that reach a packet store, and the pose track built when a store is loaded. Live
 * frames enter through a controller, a receiver or a plugin manager, and the bridge takes them in
 * between Start and Stop. Where a live recording is counted, the writer is opened before Start and
 * closed before the count is read. The player loop, the scenes and the settings are shared by the
 * whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/bridges/DeviceBridgesInstall.h"
#include "app/bridges/EmptyBridge.h"
#include "app/bridges/GloveBridge.h"
#include "app/bridges/HandBridge.h"
#include "app/bridges/HandFrameCodec.h"
#include "app/bridges/Msk1Codec.h"
#include "app/bridges/Rkv4Codec.h"
#include "app/bridges/RokokoBridge.h"
#include "app/foundation/Errors.h"
#include "app/core/seams/StoreRangeSeam.h"
#include "app/foundation/PacketStoreReader.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/glove/GlovePluginManager.h"
#include "platform/rokoko/RokokoFrameFeeder.h"
#include "tests/app/bridges/DeviceTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using test_support::ScopedWorkspace;

// An empty behaviour that serves as a live component on a game object, so that RokokoBridge can be
// started and stopped with a real host; the other bridges here are given a null one.
class BridgeHost : public engine::MonoBehaviour {};

// Resets the shared state both before and after a test, so that a test neither inherits leftovers
// nor hands on its own. The settings are overwritten through the pointer, which keeps the same
// settings object in place. GoogleTest builds the fixture before SetUp and destroys it after
// TearDown, so the workspace is current during both.
class DeviceBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    engine::SceneManager::Reset();
    *AppState::Settings = AppSettings();
  }
  void TearDown() override {
    engine::PlayerLoop::Reset();
    engine::SceneManager::Reset();
    *AppState::Settings = AppSettings();
  }
  ScopedWorkspace workspace;
};

// A hand input controller that processes queued frames without a device: its receiver listens on
// an ephemeral port and announces nothing.
struct QuietHandController {
  QuietHandController() {
    controller.HandPort = 0;
    controller.AdvertiseEnabled = false;
    controller.FeedbackEnabled = false;
  }
  // Queues one frame and processes it at once on the calling thread, so its effects are visible
  // when this returns. The frame's own timestamp and the realtime clock are separate: the
  // recording test moves them by 1.0 and 0.1 per frame.
  void Feed(double time, float realtime) {
    HandPoseFrame frame;
    frame.Timestamp = time;
    frame.Side0.Confidence = 1.0f;
    frame.Side0.WristValid = true;
    controller.OnHandFrame(frame);
    controller.ProcessQueues(realtime, 0.016f);
  }
  HandInputController controller;
};

// Reads the file back through a new reader, so it counts what reached the disk and not what the
// writer believes it wrote. Close the writer first.
std::int32_t StoreCount(const std::string& path) {
  return PacketStoreReader<HandFrameMessage>(path, &HandFrameCodec::Decode).Count();
}

TEST_F(DeviceBridgeTest, HandBridgeRecordsEachFrameOnceAndStopUnsubscribes) {
  AppState::Settings->PoseModeEnabled = true;
  AppState::Settings->PoseMode = 4;
  QuietHandController hands;
  HandBridge bridge;
  bridge.Controller = &hands.controller;
  bridge.Writer()->Open();
  bridge.Start(nullptr);
  // A second Start must not subscribe again: with two subscriptions, the two frames below would
  // leave four records.
  bridge.Start(nullptr);
  hands.Feed(1.0, 1.0f);
  hands.Feed(2.0, 1.1f);
  bridge.Stop(nullptr);
  // The writer is still open here, so this frame would become a third record if Stop had left the
  // subscription in place.
  hands.Feed(3.0, 1.2f);
  bridge.Writer()->Close();
  EXPECT_EQ(bridge.Writer()->RecordCount(), 2);
  EXPECT_EQ(StoreCount(bridge.Writer()->Path()), 2);
}

TEST_F(DeviceBridgeTest, HandBridgeWithoutControllerFails) {
  HandBridge bridge;
  EXPECT_THROW(bridge.Start(nullptr), ArgumentMissingError);
  EXPECT_THROW(bridge.UpdateRotations(), ArgumentMissingError);
  EXPECT_THROW((void)bridge.IsReceiving(), ArgumentMissingError);
  // Unlike the three calls above, Stop needs no controller, so cleanup can run on a bridge that
  // was never set up.
  EXPECT_NO_THROW(bridge.Stop(nullptr));
}

// The stored times are 0, 2, 1 on purpose, so that store order and time order give different last
// entries. LoadTrack must keep store order and leave the controller in the pose of the last
// record, while CreateSampler must work in time order.
TEST_F(DeviceBridgeTest, HandStoreReplaysToTheLastPose) {
  const std::vector<HandFrameMessage> messages = {test_support::SampleHandMessage(0.0, 0.0f),
                                                  test_support::SampleHandMessage(2.0, 1.0f),
                                                  test_support::SampleHandMessage(1.0, 0.5f)};
  std::vector<std::vector<std::uint8_t>> records;
  for (const auto& m : messages) records.push_back(HandFrameCodec::Encode(m));
  std::filesystem::create_directories(workspace.PathOf("takes/a"));
  test_support::WriteStoreFile(workspace.PathOf("takes/a/hands.bin"), records);
  TakeRecord take;
  take.DataPath4 = "takes/a/hands.bin";

  QuietHandController hands;
  HandBridge bridge;
  bridge.Controller = &hands.controller;
  const auto track = std::static_pointer_cast<PoseTrack>(bridge.LoadTrack(take));
  ASSERT_EQ(track->Count(), 3);
  EXPECT_EQ(track->Entries()[2].Time, 1.0);  // store order until sorted

  // A second controller sees the last message alone. Equal buffers show that the replay left
  // nothing behind from the two earlier records.
  HandInputController reference;
  reference.ApplyFrame(messages.back().ToOutput());
  EXPECT_EQ(hands.controller.RotationBuffer(), reference.RotationBuffer());
  EXPECT_EQ(track->Entries()[2].Rotations, reference.RotationBuffer());

  // As a hand-pose source the track comes sorted: position 1 is the time-2 entry.
  const auto sampler = bridge.CreateSampler(take);
  // messages[1] is the time-2 message with angle 1.0. Without sorting, the end of the track would
  // be the last stored message, with angle 0.5.
  HandInputController last;
  last.ApplyFrame(messages[1].ToOutput());
  EXPECT_EQ(sampler->SampleAt(1.0f), last.RotationBuffer());
}

// Separates three outcomes of loading: a missing file gives a track of one identity pose and one
// logged error, an empty store gives a track with no entries, and a path leaving the workspace
// throws. A pose is 32 rotations, 16 for each hand.
TEST_F(DeviceBridgeTest, MissingEmptyAndEscapingStores) {
  EmptyBridge empty;
  TakeRecord take;
  take.DataPath4 = "takes/none.bin";
  QuietHandController hands;
  HandBridge bridge;
  bridge.Controller = &hands.controller;
  {
    engine::LogCapture log;
    const auto track = std::static_pointer_cast<PoseTrack>(bridge.LoadTrack(take));
    EXPECT_EQ(track->Count(), 1);
    EXPECT_EQ(track->Sample(0.5f), std::vector<Quaternion>(32, Quaternion{0, 0, 0, 1}));
    ASSERT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, workspace.PathOf("takes/none.bin")));
  }

  test_support::WriteStoreFile(workspace.PathOf("zero.bin"), {});
  take.DataPath4 = "zero.bin";
  EXPECT_EQ(std::static_pointer_cast<PoseTrack>(bridge.LoadTrack(take))->Count(), 0);

  // The last path begins inside the workspace: "takes" goes down one level and the two ".." go up
  // two, which ends above the root. Looking only at the start of the path would let it through.
  for (const char* escaping : {"../outside.bin", "/etc/hostname", "takes/../../x.bin"}) {
    take.DataPath4 = escaping;
    EXPECT_THROW(bridge.LoadTrack(take), InvalidDataError) << escaping;
  }

  EXPECT_EQ(empty.HandRotations()[0].w, 0.0f);  // zero until the first update
  empty.UpdateRotations();
  EXPECT_EQ(std::vector<Quaternion>(empty.HandRotations().begin(), empty.HandRotations().end()),
            std::vector<Quaternion>(32, Quaternion{0, 0, 0, 1}));
  // The take still carries the last escaping path, yet this bridge returns the identity pose,
  // because it does not depend on the take's data.
  EXPECT_EQ(empty.LoadTrack(take)->SampleAt(0.3f), std::vector<Quaternion>(32, Quaternion{0, 0, 0, 1}));
  EXPECT_EQ(empty.Writer(), nullptr);
  EXPECT_FALSE(empty.IsReceiving());
}

// Uses x both as the hips position and as the scene time, so a position on the transform or a time
// in a store identifies the frame it came from. The flag goes to Flag2, which decides whether the
// bridge reports that it is receiving.
std::shared_ptr<rokoko::RkvFrame> HipsFrame(float x, bool flag) {
  auto frame = std::make_shared<rokoko::RkvFrame>();
  rokoko::RkvActor actor;
  actor.Flag2 = flag;
  actor.Body = std::make_shared<rokoko::RkvBody>();
  actor.Body->Poses[0] = {{x, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  frame->Scene.Actors = std::vector<rokoko::RkvActor>{actor};
  frame->Scene.Time = x;
  return frame;
}

TEST_F(DeviceBridgeTest, RokokoFramesOfOneEngineFrameAreAllStoredAndTheNewestApplied) {
  const auto host = engine::GameObject::Create("host")->AddComponent<BridgeHost>();
  const auto hips = engine::GameObject::Create("hips")->transform();
  RokokoBridge bridge;
  // Only the hips have a transform; other bones yield an empty reference, so the hips position
  // alone shows which frame was applied.
  bridge.Source.Actor.Bones = [&](engine::HumanBodyBones bone) {
    return bone == engine::HumanBodyBones::Hips ? hips : engine::Ref<engine::Transform>();
  };
  bridge.Writer()->Open();
  bridge.Start(host);
  ASSERT_NE(bridge.Receiver(), nullptr);
  EXPECT_FALSE(bridge.IsReceiving());

  rokoko::RokokoFrameFeeder feeder;
  feeder.Feed(*bridge.Receiver(), {HipsFrame(1.0f, true), HipsFrame(2.0f, false)});
  // Join comes before RunFrame so that both frames are already waiting when the single engine
  // frame runs. Otherwise they could be spread over two engine frames and the newest-wins rule
  // would not be tested.
  feeder.Join();
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(hips->position().x, 2.0f);
  // The applied frame had no data flag: the first frame was never applied either.
  EXPECT_FALSE(bridge.IsReceiving());

  feeder.Feed(*bridge.Receiver(), {HipsFrame(3.0f, true)});
  feeder.Join();
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_TRUE(bridge.IsReceiving());
  // No frame was fed before this longer engine frame, so the receiving state lapses.
  engine::PlayerLoop::RunFrame(0.3, 0.6);
  EXPECT_FALSE(bridge.IsReceiving());

  bridge.Stop(host);
  EXPECT_EQ(bridge.Receiver(), nullptr);
  bridge.Writer()->Close();
  const auto path = bridge.Writer()->Path();
  PacketStoreReader<std::shared_ptr<rokoko::RkvFrame>> reader(path, &Rkv4Codec::Decode);
  // Two records come from the first engine frame, including the one that was never applied, and
  // one from the second.
  ASSERT_EQ(reader.Count(), 3);
  EXPECT_EQ(reader.GetRecord(0).Message->Scene.Time, 1.0f);
  EXPECT_EQ(reader.GetRecord(1).Message->Scene.Time, 2.0f);
}

TEST_F(DeviceBridgeTest, RokokoPluginCommandIsCountedLoggedAndNeverThrows) {
  engine::LogCapture log;
  RokokoBridge bridge;
  // The command is a static function that takes its bridge as an argument, so it has to cope with
  // a null one. Each call on a real bridge adds one to the count and writes one log line.
  RokokoBridge::RunPluginCommandOn(&bridge);
  RokokoBridge::RunPluginCommandOn(&bridge);
  EXPECT_EQ(bridge.PluginCommandCount(), 2);
  EXPECT_EQ(log.Count(engine::LogType::Log), 2u);
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "plugin command sent"));
  // No bridge: nothing happens, nothing is thrown.
  EXPECT_NO_THROW(RokokoBridge::RunPluginCommandOn(nullptr));
  EXPECT_EQ(log.Count(engine::LogType::Log), 2u);
}

TEST_F(DeviceBridgeTest, RokokoStoreReplaysFramesWithActorsAtTheirSceneTimes) {
  std::map<engine::HumanBodyBones, engine::Ref<engine::Transform>> bones;
  RokokoBridge bridge;
  bridge.Source.Actor.Bones = [&](engine::HumanBodyBones bone) {
    // The map entry starts empty and is filled on the first request, so later requests for the
    // same bone return the same transform. A new transform each time would lose the pose before
    // its rotation is read.
    auto& slot = bones[bone];
    if (!slot) slot = engine::GameObject::Create("bone")->transform();
    return slot;
  };
  const auto turned = HipsFrame(4.0f, true);
  const Quaternion quarter = Quaternion::Euler(0.0f, 90.0f, 0.0f);
  turned->Scene.Actors->front().Body->Poses[static_cast<int>(engine::HumanBodyBones::LeftHand)].Rotation = quarter;
  // A frame without actors, timed between the other two. It must be left out, so three records
  // give two entries, at 2 and 4.
  auto noActors = std::make_shared<rokoko::RkvFrame>();
  noActors->Scene.Time = 3.0f;
  test_support::WriteStoreFile(workspace.PathOf("live.bin"), {Rkv4Codec::Encode(*HipsFrame(2.0f, false)),
                                                              Rkv4Codec::Encode(*noActors), Rkv4Codec::Encode(*turned)});
  TakeRecord take;
  take.DataPath2 = "live.bin";
  const auto track = std::static_pointer_cast<PoseTrack>(bridge.LoadTrack(take));
  ASSERT_EQ(track->Count(), 2);
  EXPECT_EQ(track->Entries()[0].Time, 2.0);
  EXPECT_EQ(track->Entries()[1].Time, 4.0);
  // Left hand bone (entry 16): look along -right, up along -forward of the posed bone.
  const engine::Vector3 right = quarter * engine::Vector3{1, 0, 0};
  // The quarter turn about y takes right to (0, 0, -1) and forward to (1, 0, 0), so entry 16 looks
  // along (0, 0, 1) with its up along (-1, 0, 0).
  const engine::Vector3 forward = quarter * engine::Vector3{0, 0, 1};
  EXPECT_EQ(track->Entries()[1].Rotations[16], Quaternion::LookRotation(-right, -forward));
  // Entry 0 belongs to the other hand, whose bone was not turned. It looks along plus right
  // instead of minus right, with up still along minus forward.
  EXPECT_EQ(track->Entries()[1].Rotations[0], Quaternion::LookRotation({1, 0, 0}, {0, 0, -1}));
}

TEST_F(DeviceBridgeTest, GloveBridgeFollowsItsSkeletonAndMirrorsTheLeftHand) {
  GloveBridge bridge;
  EXPECT_THROW(bridge.Start(nullptr), InvalidOperationError);  // no plugin
  auto manager = std::make_shared<glove::GlovePluginManager>();
  glove::GlovePluginManager::SetInstance(manager);
  bridge.Binding->SkeletonId = 5;
  bridge.Writer()->Open();
  bridge.Start(nullptr);
  bridge.Start(nullptr);
  EXPECT_EQ(manager->ListenerCount(), 1u);

  glove::GloveUpdateFeeder feeder;
  // The sample holds skeletons 5 and 6. Renaming the first to 8 leaves none that matches the bound
  // id 5, so this update is recorded but does not count as receiving; nor does the one without a
  // list.
  GloveFrameMessage other = test_support::SampleGloveMessage(7);
  (*other.Skeletons)[0].Id = 8;
  feeder.Feed(manager, {{7, other.Skeletons}, {8, std::nullopt}});
  feeder.Join();
  EXPECT_FALSE(bridge.IsReceiving());
  feeder.Feed(manager, {{9, test_support::SampleGloveMessage(9).Skeletons}});
  feeder.Join();
  EXPECT_TRUE(bridge.IsReceiving());
  bridge.Stop(nullptr);
  EXPECT_EQ(manager->ListenerCount(), 0u);
  EXPECT_FALSE(bridge.IsReceiving());
  bridge.Writer()->Close();
  EXPECT_EQ(bridge.Writer()->RecordCount(), 3);
  // The fixture does not reset the plugin instance, so it is cleared here to keep this manager out
  // of later tests.
  glove::GlovePluginManager::SetInstance(nullptr);

  // Bones on the world axes with no yaw: the hands differ by a half turn about forward.
  std::vector<engine::Ref<engine::Transform>> bones;
  // Both hands share the same transforms, so a difference between the two halves of the result can
  // come only from the mirroring.
  for (int i = 0; i < 16; ++i) bones.push_back(engine::GameObject::Create("bone")->transform());
  bridge.LeftHandBones = bones;
  bridge.RightHandBones = bones;
  bridge.UpdateRotations();
  const engine::Vector3 back{0.0f, 0.0f, -1.0f};
  EXPECT_EQ(bridge.HandRotations()[0], Quaternion::LookRotation(back, {0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(bridge.HandRotations()[16], Quaternion::LookRotation(back, {0.0f, -1.0f, 0.0f}));
  // This leaves 15 bones for one hand, and a hand needs 16.
  bridge.RightHandBones.pop_back();
  EXPECT_THROW(bridge.UpdateRotations(), InvalidOperationError);
}

TEST_F(DeviceBridgeTest, FactoryMakesTheBridgeOfEachKind) {
  InstallDeviceBridges();
  EXPECT_NE(dynamic_cast<GloveBridge*>(DeviceBridges::CreateBridge(2).get()), nullptr);
  EXPECT_NE(dynamic_cast<RokokoBridge*>(DeviceBridges::CreateBridge(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<HandBridge*>(DeviceBridges::CreateBridge(4).get()), nullptr);
  EXPECT_NE(dynamic_cast<EmptyBridge*>(DeviceBridges::CreateBridge(1).get()), nullptr);
  EXPECT_EQ(CreateDefaultHandSampler()->SampleAt(0.5f), std::vector<Quaternion>(32, Quaternion{0, 0, 0, 1}));
  // The seams are shared by the process and not reset by the fixture, so they are cleared here;
  // otherwise later tests would run with these installed.
  DeviceBridgeFactorySeam::Install(nullptr);
  StoreRangeSeam::Install(nullptr);
}

}  // namespace
}  // namespace appweave
