/*
 * Draws the prompt from a render callback that exists only between enabling and disabling. The id
 * in renderCallback_ links the two, with zero meaning none is registered, so a repeated enable
 * does not add a second callback. Each pass stores the field's result in Text before testing the
 * button, so a click submits the latest text.
 */
#include "app/core/TextPrompt.h"

#include "app/core/CoreTexts.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

const TextPrompt::SubmitHandler& NoOpHandler() {
  static const TextPrompt::SubmitHandler handler = [](const std::string&) {};
  return handler;
}

}  // namespace

TextPrompt::TextPrompt()
    : Text(CoreTexts::kPromptInitialText), Label(CoreTexts::kPromptDefaultLabel), OnSubmit(NoOpHandler()) {}

void TextPrompt::OnEnable() {
  if (renderCallback_ == 0) renderCallback_ = engine::PlayerLoop::AddRenderCallback([this] { OnGUI(); });
}

void TextPrompt::OnDisable() {
  if (renderCallback_ != 0) engine::PlayerLoop::RemoveRenderCallback(renderCallback_);
  renderCallback_ = 0;
}

void TextPrompt::OnGUI() {
  if (IsDestroyed()) return;
  const int w = engine::Screen::width();
  const int h = engine::Screen::height();
  const float x = static_cast<float>(w / 4);
  const float y = static_cast<float>(h / 4);
  const float width = static_cast<float>(w / 2);
  const float row = static_cast<float>(kRowHeight);
  engine::GUI::Label(engine::Rect(x, y, width, row), Label);
  Text = Masked ? engine::GUI::PasswordField(engine::Rect(x, y + row, width, row), Text)
                : engine::GUI::TextField(engine::Rect(x, y + row, width, row), Text);
  if (engine::GUI::Button(engine::Rect(x, y + 2 * row, width, row), CoreTexts::kPromptButton)) {
    (OnSubmit ? OnSubmit : NoOpHandler())(Text);
    // The handler received Text by reference, so one that needs the string after returning must
    // have copied it.
    Text.clear();
    engine::Object::Destroy(SelfAs<engine::Object>());
  }
}

}  // namespace appweave
