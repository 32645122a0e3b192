/*
 * Feeds raw changes into the shared input source and checks what the per-frame queries report.
 * Changes wait in the source until a frame takes them over; the queries then answer from that
 * frame's state, so repeated reads agree until the next frame. The last test writes to the source
 * from a second thread while the main thread runs frames.
 */
#include "platform/engine/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }
  // Bound when the fixture is constructed, before SetUp resets the loop, so the source must remain
  // the same object across a reset.
  InputSource& source = Input::Source();
};

struct KeyState {
  bool held, down, up;
  bool operator==(const KeyState&) const = default;
};

KeyState Space() {
  return {Input::GetKey(KeyCode::Space), Input::GetKeyDown(KeyCode::Space),
          Input::GetKeyUp(KeyCode::Space)};
}

TEST_F(InputTest, KeysAreSeenFrameByFrame) {
  // What happens to the source before each frame, and what that frame must report.
  struct Step {
    const char* name;
    std::vector<bool> changes;  // SetKey(Space, value) in order
    KeyState expected;
  };
  // The steps build on each other, each starting from the key state the previous one left. In the
  // tap step, press and release arrive before the same frame: that frame reports held and down,
  // and the release is put off to the next one. Otherwise so short a tap would go unseen.
  const Step steps[] = {
      {"idle", {}, {false, false, false}},
      {"pressed", {true}, {true, true, false}},
      {"still held", {}, {true, false, false}},
      {"released", {false}, {false, false, true}},
      {"tap within one frame shows down", {true, false}, {true, true, false}},
      {"then up", {}, {false, false, true}},
      {"release and press again", {}, {false, false, false}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (const bool v : s.changes) source.SetKey(KeyCode::Space, v);
    PlayerLoop::RunFrame(0.016);
    EXPECT_EQ(Space(), s.expected);
    // Reads do not change within a frame.
    EXPECT_EQ(Space(), s.expected);
  }
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  // A code far outside the known keys reads as not held.
  EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(100000)));
}

TEST_F(InputTest, MouseButtonsPositionAndWheel) {
  source.SetMousePosition({320, 240, 7});
  source.SetMouseButton(1, true);
  // Scroll amounts arriving before the same frame are added up: 1 + 2 gives the delta of 3.
  source.AddScroll({0, 1});
  source.AddScroll({0, 2});
  source.SetMouseButton(9, true);  // no such button: ignored
  PlayerLoop::RunFrame(0.016);
  // The z of 7 given to the source is dropped; the reported position has z = 0.
  EXPECT_EQ(Input::mousePosition(), (Vector3{320, 240, 0}));
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(9));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1)) << "buttons are also key codes";
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0, 3}));
  EXPECT_TRUE(Input::anyKeyDown());

  PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero) << "the wheel delta is per frame";
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));

  source.SetMouseButton(1, false);
  PlayerLoop::RunFrame(0.016);
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, TheSourceMayBeFedFromAnotherThread) {
  std::thread feeder([this] {
    for (int i = 0; i < 100; ++i) {
      // Even steps press and odd steps release, so the last one, i = 99, leaves the key released.
      source.SetKey(KeyCode::W, i % 2 == 0);
      source.AddScroll({0, 1});
    }
  });
  float total = 0;
  // These frames run alongside the feeder, so the share of scrolling each one sees varies from run
  // to run. Only the sum is checked, and adding whole numbers this small is exact in a float.
  for (int i = 0; i < 10; ++i) {
    PlayerLoop::RunFrame(0.016);
    total += Input::mouseScrollDelta().y;
  }
  // No change can arrive after the join, so the frames that follow collect all that is still
  // waiting.
  feeder.join();
  // Two more frames: the last period may end with a tap, which shows as held for one frame.
  for (int i = 0; i < 2; ++i) {
    PlayerLoop::RunFrame(0.016);
    total += Input::mouseScrollDelta().y;
  }
  EXPECT_EQ(total, 100.0f) << "no wheel movement is lost or counted twice";
  EXPECT_FALSE(Input::GetKey(KeyCode::W)) << "the last change was a release";
}

}  // namespace
}  // namespace engine
