/*
 * Calls GUI and GUILayout controls directly, without running frames, and reads back the commands
 * they record. A click is simulated by queueing a button's caption, which the next button with
 * that caption reports as its return value and in its command. Colours, commands and queued clicks
 * belong to GUI itself and not to an instance, so the fixture resets them around each test.
 */
#include "platform/engine/gui/GUI.h"

#include <gtest/gtest.h>

#include "platform/engine/gui/GUILayout.h"
#include "platform/engine/base/LogCapture.h"

namespace engine {
namespace {

class GUITest : public ::testing::Test {
 protected:
  void SetUp() override { GUI::Reset(); }
  void TearDown() override { GUI::Reset(); }
};

TEST_F(GUITest, ControlsAreRecordedWithTheColoursInForce) {
  GUI::SetBackgroundColor(Color::red);
  GUI::SetContentColor(Color::green);
  // No click is queued, so the button returns false, yet it is still recorded. Its options keep
  // the order given here: width first, then height.
  EXPECT_FALSE(GUILayout::Button("Record", {GUILayout::Width(80), GUILayout::Height(20)}));
  // The change comes after the button was recorded and must not reach back into it: command 0
  // stays red and only the label gets white.
  GUI::SetBackgroundColor(Color::white);
  GUI::Label(Rect(1, 2, 3, 4), "fps");
  const auto& cmds = GUI::Commands();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, GuiDrawCommand::Kind::Button);
  EXPECT_EQ(cmds[0].text, "Record");
  EXPECT_EQ(cmds[0].backgroundColor, Color::red);
  EXPECT_EQ(cmds[0].contentColor, Color::green);
  ASSERT_EQ(cmds[0].options.size(), 2u);
  EXPECT_EQ(cmds[0].options[0].kind, GUILayoutOption::Kind::FixedWidth);
  EXPECT_EQ(cmds[0].options[1].value, 20);
  EXPECT_EQ(cmds[0].style.name, "button");
  EXPECT_EQ(cmds[1].kind, GuiDrawCommand::Kind::Label);
  EXPECT_EQ(cmds[1].position, Rect(1, 2, 3, 4));
  EXPECT_EQ(cmds[1].backgroundColor, Color::white);
  GUI::ClearCommands();
  EXPECT_TRUE(GUI::Commands().empty());
}

TEST_F(GUITest, QueuedClicksReachTheMatchingButtonOnce) {
  GUI::QueueClick("Stop");
  // A button with another caption leaves the queued click in place for the one that matches.
  EXPECT_FALSE(GUILayout::Button("Play"));
  EXPECT_TRUE(GUILayout::Button("Stop"));
  EXPECT_FALSE(GUILayout::Button("Stop"));  // consumed
  EXPECT_FALSE(GUI::Commands()[0].clicked);
  EXPECT_TRUE(GUI::Commands()[1].clicked);
  GUI::QueueClick("Play");
  // Buttons with a fixed position answer to the same queue as the layout buttons.
  EXPECT_TRUE(GUI::Button(Rect(0, 0, 10, 10), "Play"));
}

TEST_F(GUITest, RecordingKeepsTheNewestCommandsWithinItsCapacity) {
  // A player draws every frame without clearing; the record must not grow without end.
  for (size_t i = 0; i < 3 * GUI::kCommandCapacity; ++i) GUILayout::Label("fps");
  GUI::QueueClick("Last");
  EXPECT_TRUE(GUILayout::Button("Last"));
  const auto& cmds = GUI::Commands();
  // An upper bound and not an exact size, so the test does not depend on how many old commands are
  // dropped at a time.
  EXPECT_LE(cmds.size(), GUI::kCommandCapacity);
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.back().text, "Last");
  EXPECT_TRUE(cmds.back().clicked);
}

TEST_F(GUITest, SkinLooksUpStylesByName) {
  EXPECT_EQ(GUI::skin().GetStyle("button").alignment, TextAnchor::MiddleCenter);
  LogCapture capture;
  // An unknown name yields a usable style carrying that name, plus one warning. Once a style is
  // set under the name, the lookup finds it and the warning count stays at 1.
  const GUIStyle& missing = GUI::skin().GetStyle("fancy");
  EXPECT_EQ(missing.name, "fancy");
  EXPECT_EQ(capture.Count(LogType::Warning), 1u);
  GUIStyle mine("fancy");
  mine.alignment = TextAnchor::LowerRight;
  GUI::skin().SetStyle(mine);
  EXPECT_EQ(GUI::skin().GetStyle("fancy").alignment, TextAnchor::LowerRight);
  EXPECT_EQ(capture.Count(LogType::Warning), 1u);
}

}  // namespace
}  // namespace engine
