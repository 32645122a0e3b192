// Live streaming from the studio: the stream controls' activity (what "Start streaming" begins)
// is what makes the studio controller hand its live character's frames to the streamer, one per
// solved frame, and stopping it, or a streaming failure, ends them.
#include <gtest/gtest.h>

#include "app/core/ActivityTimer.h"
#include "app/core/AppState.h"
#include "app/core/PlatformVariantSet.h"
#include "app/ik/IkRigFactory.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/StudioTestSupport.h"
#include "tests/app/ik/IkTestSupport.h"

namespace appweave {
namespace {

using test_support::Frame;

class StreamingTest : public test_support::StudioTest {
 protected:
  void BeforeStart() override {
    InstallIkRig();
    fixture_ = test_support::BuildIkRigFixture(1.0f);
    controller->DeviceBridges->CharacterTemplate = fixture_.humanoid.avatar;
    // Format 0 streams any posed character.
    AppState::Settings->OscOutputFormat = 0;
  }
  void TearDown() override {
    ActivityTimer::End("test over");
    StudioTest::TearDown();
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

  // One tracked frame, solved on the live character.
  void LiveFrame() {
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.02, 0.02);
  }

  test_support::FakeStreamer& Streamer() { return dynamic_cast<test_support::FakeStreamer&>(*controller->Streamer); }

  test_support::IkRigFixture fixture_;

 private:
  test_support::ScopedDeviceBridges bridges_;
};

TEST_F(StreamingTest, TheStreamActivitySendsEveryLiveFrameUntilItEnds) {
  ReadyWithCharacter();
  engine::PlayerLoop::RunFrame(0.02, 0.02);
  const int before = Streamer().sent;
  EXPECT_EQ(before, 0);
  LiveFrame();
  EXPECT_EQ(Streamer().sent, 0) << "nothing goes out before streaming starts";

  // The stream controls' main button begins the activity.
  ActivityTimer::Begin(TelemetryValue(), TelemetryValue());
  ASSERT_TRUE(AppState::ActivityRunning);
  for (int i = 0; i < 3; ++i) LiveFrame();
  EXPECT_EQ(Streamer().sent, 3);

  // Its second press ends it; a failure (which clears the flag) does too.
  ActivityTimer::End("stopped");
  LiveFrame();
  EXPECT_EQ(Streamer().sent, 3);
  ActivityTimer::Begin(TelemetryValue(), TelemetryValue());
  LiveFrame();
  EXPECT_EQ(Streamer().sent, 4);
  AppState::ActivityRunning = false;
  LiveFrame();
  EXPECT_EQ(Streamer().sent, 4);
}

}  // namespace
}  // namespace appweave
