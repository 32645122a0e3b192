#include <gtest/gtest.h>

#include <string>

#include "platform/engine/gui/GUI.h"

namespace engine {
namespace {

class GUITextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { GUI::Reset(); }
  void TearDown() override { GUI::Reset(); }
};

TEST_F(GUITextFieldTest, TypingReachesTheNextFieldOnceAndEditsItsText) {
  const Rect at(10, 20, 300, 50);
  EXPECT_EQ(GUI::TextField(at, "abc"), "abc");  // nothing typed: unchanged
  GUI::QueueTyping("d\bé\b\bxy\n");
  EXPECT_EQ(GUI::TextField(at, "abc"), "abxy");  // 'é' is removed whole, line breaks dropped
  EXPECT_EQ(GUI::TextField(at, "abc"), "abc");   // the typing went to one field only
  GUI::QueueTyping("\b\b\b\b");
  EXPECT_EQ(GUI::TextField(at, "ab"), "");

  const auto& commands = GUI::Commands();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[1].kind, GuiDrawCommand::Kind::TextField);
  EXPECT_EQ(commands[1].text, "abxy");
  EXPECT_EQ(commands[1].position, at);
}

TEST_F(GUITextFieldTest, APasswordFieldRecordsOnlyItsMask) {
  GUI::QueueTyping("ü9");
  const std::string secret = GUI::PasswordField(Rect(0, 0, 100, 20), "s3cret", '*');
  EXPECT_EQ(secret, "s3cretü9");
  const GuiDrawCommand& shown = GUI::Commands().back();
  EXPECT_EQ(shown.kind, GuiDrawCommand::Kind::PasswordField);
  EXPECT_EQ(shown.text, "********");  // one mask character per character, never the text
}

}  // namespace
}  // namespace engine
