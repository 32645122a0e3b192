/*
 * Drives a TextPrompt through the engine's frame loop: input is queued on the GUI, a frame is run,
 * and the recorded drawing commands and handler calls are checked. The engine state is global, so
 * the fixture resets it before and after each test.
 */
#include "app/core/TextPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/CoreTexts.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

class TextPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    engine::GUI::Reset();
    // Odd sizes show that fractions are dropped: a quarter of 1001 is 250.25, expected below as
    // 250, and a quarter of 601 is 150.25, expected as 150.
    engine::Screen::SetResolution(1001, 601);
  }
  void TearDown() override {
    engine::PlayerLoop::Reset();
    engine::GUI::Reset();
    engine::Screen::SetResolution(1920, 1080);
  }
};

TEST_F(TextPromptTest, RowsSitInTheMiddleHalfAndTheClickSubmitsOnceThenTheTextIsGone) {
  const auto object = engine::GameObject::Create("web");
  const auto prompt = object->AddComponent<TextPrompt>();
  std::vector<std::string> submitted;
  prompt->Label = "Paste the token";
  prompt->Masked = true;
  prompt->OnSubmit = [&](const std::string& text) { submitted.push_back(text); };

  // The text comes in over two frames, so it must be kept between them; the click shares a frame
  // with the last letters and must still submit them.
  engine::GUI::QueueTyping("se");
  engine::PlayerLoop::RunFrame(0.1);
  engine::GUI::QueueTyping("cret");
  engine::GUI::QueueClick(std::string(CoreTexts::kPromptButton));
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(submitted, std::vector<std::string>{"secret"});
  EXPECT_TRUE(prompt.get()->Text.empty());  // read past the destroyed flag on purpose
  EXPECT_FALSE(prompt);  // removed at the end of the frame; the object stays
  EXPECT_TRUE(object);

  const auto& commands = engine::GUI::Commands();
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[0].position, engine::Rect(250, 150, 500, 50));
  EXPECT_EQ(commands[1].position, engine::Rect(250, 200, 500, 50));
  EXPECT_EQ(commands[2].position, engine::Rect(250, 250, 500, 50));
  for (const auto& command : commands) EXPECT_EQ(command.text.find("secret"), std::string::npos);
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(TextPromptTest, APromptWithoutAHandlerStillRemovesItself) {
  const auto prompt = engine::GameObject::Create("p")->AddComponent<TextPrompt>();
  // There is nothing to call here, so the click must skip the handler and still remove the prompt.
  prompt->OnSubmit = nullptr;
  engine::GUI::QueueClick(std::string(CoreTexts::kPromptButton));
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_FALSE(prompt);
}

}  // namespace
}  // namespace appweave
