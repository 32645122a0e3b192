// Playing back a recorded take on the live character: which take frame plays, one frame per
// engine frame at most, the playback position's advance and rewind, and the built-in take the
// build ships (played when no take is chosen, and in place of a take that cannot be read).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/PlaybackMonitor.h"
#include "app/core/TakeDetails.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/ik/IkRigFactory.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/StudioTestSupport.h"
#include "tests/app/ik/IkTestSupport.h"

namespace appweave {
namespace {

using test_support::Frame;

class PlaybackTest : public test_support::StudioTest {
 protected:
  void BeforeStart() override {
    // The test's own streaming assets, without built-in takes (BuiltInPlaybackTest has them).
    ::setenv("STUDIO_STREAMING_ASSETS_PATH", StreamingAssets().c_str(), 1);
    InstallIkRig();
    fixture = test_support::BuildIkRigFixture(1.0f);
    controller->DeviceBridges->CharacterTemplate = fixture.humanoid.avatar;
  }

  // A take of count frames; frame i carries the contact pair (bit 0 of i, bit 1 of i), which the
  // contact markers show when it is played.
  std::shared_ptr<TakeRecord> Take(int count) {
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) {
      records.push_back(Frame(static_cast<std::uint32_t>(100 + i), 3, true,
                              {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1)})
                            .SerializeAsString());
    }
    const std::string store = Folder() + "/rec" + std::to_string(count) + "/ObjsFrame.packets.bin";
    test_support::WriteStore(store, records);
    NewTakeData data;
    data.Name = "Take";
    data.DataFiles[0] = store;
    data.Details = std::make_shared<TakeDetails>();
    data.Details->Values = {0.8f, 0.8f, 0.8f, 0.8f};
    return AppState::CurrentWorkspace->AddTake(data);
  }

  // Starts paused playback of take at position and lets the character be bound.
  void Play(const std::shared_ptr<TakeRecord>& take, float position) {
    AppSettings& settings = *AppState::Settings;
    settings.PlaybackKey = take->Id;
    settings.PlaybackPaused = true;
    settings.PlaybackPosition = position;
    engine::PlayerLoop::RunFrame(0.0, 0.0);  // the take loads
    settings.PlaybackActive = true;
    engine::PlayerLoop::RunFrame(0.0, 0.0);  // the character is bound from it
    ASSERT_EQ(controller->CurrentTake, take);
    ASSERT_TRUE(controller->LiveCharacter.Object);
    controller->PlaybackClock = 0.0;
  }

  test_support::IkRigFixture fixture;
};

TEST_F(PlaybackTest, ThePositionPicksTheNearestFrameHalvesToEven) {
  ReachReady();
  struct Case {
    int frames;
    float position;
    std::array<bool, 2> shown;  // the contact pair of the frame played
  };
  for (const Case& c : {Case{4, 0.5f, {false, true}},    // 1.5 -> 2
                        Case{6, 0.5f, {false, true}},    // 2.5 -> 2
                        Case{5, 0.75f, {true, true}},    // 3
                        Case{4, 0.0f, {false, false}}}) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.position);
    Play(Take(c.frames), c.position);
    const int played = controller->PlayedFrameCount;
    engine::PlayerLoop::RunFrame(0.04, 0.04);
    EXPECT_EQ(controller->PlayedFrameCount, played + 1);
    EXPECT_EQ(engine::DynamicRefCast<PairMarkerStandIn>(controller->ContactMarkers)->Visible, c.shown);
  }
}

TEST_F(PlaybackTest, FortyMillisecondsPlayOneFrameAndKeepTheRest) {
  ReachReady();
  Play(Take(4), 0.0f);
  const int played = controller->PlayedFrameCount;
  engine::PlayerLoop::RunFrame(0.04, 0.04);
  EXPECT_EQ(controller->PlayedFrameCount, played + 1);
  EXPECT_NEAR(controller->PlaybackClock, 0.04 - 2.0 / 60.0, 1e-6);
  engine::PlayerLoop::RunFrame(0.005, 0.005);  // not yet a frame's worth
  EXPECT_EQ(controller->PlayedFrameCount, played + 1);
}

TEST_F(PlaybackTest, UnpausedPlaybackLoopsAndAnUnreadableTakeFallsBackToNothing) {
  ReachReady();
  const auto take = Take(60);
  Play(take, 0.0f);
  AppState::Settings->PlaybackPaused = false;
  engine::PlayerLoop::RunFrames(9, 0.1);
  EXPECT_NEAR(AppState::Settings->PlaybackPosition, 0.9f, 1e-4f);
  engine::PlayerLoop::RunFrames(2, 0.1);
  EXPECT_LT(AppState::Settings->PlaybackPosition, 0.2f);  // past the end: back to the start

  // A take whose store path leaves the workspace is refused; without built-in takes nothing plays.
  const auto outside = Take(4);
  outside->DataPath = "../../elsewhere/ObjsFrame.packets.bin";
  AppState::Settings->PlaybackKey = outside->Id;
  engine::PlayerLoop::RunFrame(0.0, 0.0);
  EXPECT_EQ(controller->CurrentTake, outside);
  EXPECT_TRUE(controller->PlaybackFrames->empty());
  EXPECT_FALSE(controller->BuiltInRecords.has_value());
}

// The build's streaming assets, where the take generator wrote the built-in take: 200 frame ids
// from 1000, three messages each, so 600 frames or 10 s at 60 frames per second.
class BuiltInPlaybackTest : public PlaybackTest {
 protected:
  void BeforeStart() override {
    PlaybackTest::BeforeStart();
    ::unsetenv("STUDIO_STREAMING_ASSETS_PATH");
  }
};

TEST_F(BuiltInPlaybackTest, TheBuiltInTakeAdvancesAtSixtyFramesPerSecond) {
  ReachReady();
  ASSERT_TRUE(controller->BuiltInRecords.has_value());
  ASSERT_EQ(controller->BuiltInRecords->size(), 1u);
  const std::shared_ptr<TakeRecord> walk = controller->BuiltInRecords->front();
  EXPECT_EQ(walk->Name, "Walk");
  // No take chosen yet: the first built-in take is the current one.
  EXPECT_EQ(controller->CurrentTake, walk);
  ASSERT_EQ(controller->PlaybackFrames->size(), 600u);

  Play(walk, 0.0f);
  AppState::Settings->PlaybackPaused = false;
  engine::PlayerLoop::RunFrames(25, 0.1);  // 2.5 s of the 10 s take
  constexpr float kTolPosition = 1e-5f;
  EXPECT_NEAR(AppState::Settings->PlaybackPosition, 0.25f, kTolPosition);
  AppState::Settings->PlaybackPaused = true;
  engine::PlayerLoop::RunFrame(0.04, 0.04);
  // 599 x 0.25 = 149.75: frame 150, the first of the three messages of frame id 1000 + 50.
  EXPECT_EQ(controller->PlayedFrameId, 1050u);
}

TEST_F(BuiltInPlaybackTest, ATakeThatCannotBeReadFallsBackToTheBuiltInTake) {
  ReachReady();
  ASSERT_TRUE(controller->BuiltInRecords.has_value());
  const std::shared_ptr<TakeRecord> walk = controller->BuiltInRecords->front();
  const auto outside = Take(4);
  outside->DataPath = "../../elsewhere/ObjsFrame.packets.bin";
  AppState::Settings->PlaybackPosition = 0.5f;
  AppState::Settings->PlaybackKey = outside->Id;
  engine::PlayerLoop::RunFrame(0.0, 0.0);
  EXPECT_EQ(controller->CurrentTake, walk);
  EXPECT_EQ(AppState::Settings->PlaybackKey, walk->Id);
  EXPECT_EQ(AppState::Settings->PlaybackPosition, 0.0f);
  EXPECT_EQ(controller->PlaybackFrames->size(), 600u);
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
}

}  // namespace
}  // namespace appweave
