/*
 * Turns each control call into a GuiDrawCommand and passes it to Record, which stamps the current
 * tints, matches a queued click and appends the command to a bounded log. Text fields first go
 * through EditField, which applies one queued batch of keys. Textures are stored twice, in the log
 * and in a list that the GUI pass draws and empties. All of this shares the one state behind
 * State(), so clicks and keys must be queued before the control meant to take them is drawn.
 */
#include "platform/engine/gui/GUI.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/engine/gui/GUILayout.h"

namespace engine {
namespace {

// The process-wide GUI state (the engine's GUI is a singleton too).
struct GuiState {
  // Record copies both tints into the command, so changing them later leaves recorded commands as
  // they were.
  Color background = Color::white;
  Color content = Color::white;
  GUISkin skin;
  std::vector<GuiDrawCommand> commands;
  std::vector<GuiDrawCommand> frameTextures;
  // Clicks are matched by button text, while typing is taken strictly in queue order by whichever
  // field is drawn next.
  std::deque<std::string> clicks;
  std::deque<std::string> typing;
};

GuiState& State() {
  static GuiState state;
  return state;
}

GuiDrawCommand Make(GuiDrawCommand::Kind kind, std::string_view text, const GUIStyle& style,
                    const Rect& position) {
  GuiDrawCommand c;
  c.kind = kind;
  c.text = std::string(text);
  c.style = style;
  c.position = position;
  return c;
}

// Drops the older half of a full record, so that it never grows past GUI::kCommandCapacity.
void KeepNewest(std::vector<GuiDrawCommand>& list) {
  if (list.size() < GUI::kCommandCapacity) return;
  // Dropping half at once spares a shift of the whole vector on each append: at 8192 entries the
  // oldest 4096 go, and the caller's append makes 4097. Callers must run this before they append,
  // and references into the list do not survive it.
  list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2));
}

// text with the keys applied (see QueueTyping).
std::string ApplyKeys(std::string text, std::string_view keys) {
  // Keys apply in order, always at the end of the text: "ab" with a backspace and then "c" gives
  // "ac". A backspace on empty text does nothing.
  for (char key : keys) {
    if (key == '\b') {
      // Drop continuation bytes, then the lead byte, so a multi-byte character goes whole.
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    } else if (key != '\n' && key != '\r') {
      text.push_back(key);
    }
  }
  return text;
}

// One mask character per UTF-8 character of text.
std::string Mask(std::string_view text, char maskChar) {
  std::string out;
  for (char c : text) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte character yields
    // one mask character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out.push_back(maskChar);
  }
  return out;
}

// Shared by text and password fields. It returns the edited text unmasked, because the caller
// keeps the real value and passes it in again on the next pass; only the recorded command gets the
// masked form.
std::string EditField(GuiDrawCommand::Kind kind, const Rect& position, std::string_view text, char maskChar) {
  GuiState& s = State();
  std::string edited(text);
  if (!s.typing.empty()) {
    edited = ApplyKeys(std::move(edited), s.typing.front());
    // One field takes one whole entry, so two queued entries go to two successive fields, not both
    // to the first.
    s.typing.pop_front();
  }
  // The mask is computed after the edit, so its length already matches the new text.
  const std::string shown = kind == GuiDrawCommand::Kind::PasswordField ? Mask(edited, maskChar) : edited;
  GUI::Record(Make(kind, shown, GUI::skin().GetStyle("textField"), position));
  return edited;
}

}  // namespace

Color GUI::backgroundColor() { return State().background; }
void GUI::SetBackgroundColor(Color color) { State().background = color; }
Color GUI::contentColor() { return State().content; }
void GUI::SetContentColor(Color color) { State().content = color; }
GUISkin& GUI::skin() { return State().skin; }

bool GUI::Record(GuiDrawCommand command) {
  GuiState& s = State();
  command.backgroundColor = s.background;
  command.contentColor = s.content;
  if (command.kind == GuiDrawCommand::Kind::Button) {
    // The first queued click with exactly this text is used up. Of two buttons with the same text,
    // the one drawn first gets it; a click without a match stays queued for a later pass.
    const auto it = std::find(s.clicks.begin(), s.clicks.end(), command.text);
    if (it != s.clicks.end()) {
      s.clicks.erase(it);
      command.clicked = true;
    }
  }
  // Read before the move below, after which command must no longer be relied on.
  const bool clicked = command.clicked;
  // A player draws every frame for as long as it runs; only the newest commands are kept.
  KeepNewest(s.commands);
  s.commands.push_back(std::move(command));
  return clicked;
}

bool GUI::Button(const Rect& position, std::string_view text, const GUIStyle& style) {
  return Record(Make(GuiDrawCommand::Kind::Button, text, style, position));
}
bool GUI::Button(const Rect& position, std::string_view text) {
  return Button(position, text, skin().button());
}
void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
  Record(Make(GuiDrawCommand::Kind::Label, text, style, position));
}
void GUI::Label(const Rect& position, std::string_view text) {
  Label(position, text, skin().label());
}
void GUI::Box(const Rect& position, std::string_view text) {
  Record(Make(GuiDrawCommand::Kind::Box, text, skin().box(), position));
}

std::string GUI::TextField(const Rect& position, std::string_view text) {
  return EditField(GuiDrawCommand::Kind::TextField, position, text, '\0');
}
std::string GUI::PasswordField(const Rect& position, std::string_view password, char maskChar) {
  return EditField(GuiDrawCommand::Kind::PasswordField, position, password, maskChar);
}

// The overloads forward to one another and end in the last one, so the check for a missing image
// and the recording live in one place.
void GUI::DrawTexture(const Rect& position, const Ref<Texture>& image) {
  DrawTexture(position, image, ScaleMode::StretchToFill);
}

void GUI::DrawTexture(const Rect& position, const Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect) {
  DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, Color::white, Vector4(), 0.0f);
}

void GUI::DrawTexture(const Rect& position, const Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect, Color color, float borderWidth, float borderRadius) {
  DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, color,
              Vector4(borderWidth, borderWidth, borderWidth, borderWidth), borderRadius);
}

void GUI::DrawTexture(const Rect& position, const Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect, Color color, Vector4 borderWidths, float borderRadius) {
  if (!image) {
    Debug::LogWarning("GUI.DrawTexture: no texture; nothing drawn");
    return;
  }
  GuiDrawCommand c;
  c.kind = GuiDrawCommand::Kind::DrawTexture;
  c.position = position;
  c.texture = image;
  c.scaleMode = scaleMode;
  c.alphaBlend = alphaBlend;
  c.imageAspect = imageAspect;
  c.color = color;
  c.borderWidths = borderWidths;
  c.borderRadius = borderRadius;
  // Bounded like the command record, should no GUI pass ever take them.
  std::vector<GuiDrawCommand>& frame = State().frameTextures;
  KeepNewest(frame);
  // This copy is taken before Record stamps the background and content tints; drawing the texture
  // uses its own color instead.
  frame.push_back(c);
  Record(std::move(c));
}

const std::vector<GuiDrawCommand>& GUI::FrameTextures() { return State().frameTextures; }
void GUI::ClearFrameTextures() { State().frameTextures.clear(); }

const std::vector<GuiDrawCommand>& GUI::Commands() { return State().commands; }
void GUI::ClearCommands() { State().commands.clear(); }
void GUI::QueueClick(std::string text) { State().clicks.push_back(std::move(text)); }
void GUI::QueueTyping(std::string keys) { State().typing.push_back(std::move(keys)); }
// Assigning a fresh state also empties the texture list and the queued typing, and rebuilds the
// default skin.
void GUI::Reset() { State() = GuiState{}; }

bool GUILayout::Button(std::string_view text, const GUIStyle& style,
                       std::initializer_list<GUILayoutOption> options) {
  // The zero rectangle marks a control without an explicit position; its sizing requests travel in
  // options instead.
  GuiDrawCommand c = Make(GuiDrawCommand::Kind::Button, text, style, Rect::zero);
  c.options.assign(options.begin(), options.end());
  return GUI::Record(std::move(c));
}
bool GUILayout::Button(std::string_view text, std::initializer_list<GUILayoutOption> options) {
  return Button(text, GUI::skin().button(), options);
}
void GUILayout::Label(std::string_view text, std::initializer_list<GUILayoutOption> options) {
  GuiDrawCommand c = Make(GuiDrawCommand::Kind::Label, text, GUI::skin().label(), Rect::zero);
  c.options.assign(options.begin(), options.end());
  GUI::Record(std::move(c));
}

}  // namespace engine
