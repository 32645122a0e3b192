#pragma once
// The immediate-mode GUI, headless: the colour state of the engine's GUI, the current skin, and
// controls that record what they would draw (GuiDrawCommand) instead of drawing it. Textures are
// recorded too and, besides, drawn over the screen by the frame's GUI pass (GUIPass.h).
//
// Input comes from a scriptable source: QueueClick(text) makes the next Button with that text
// report a click (once); QueueTyping(keys) types into the next text field drawn. Main thread
// only; all state is process-wide, like the engine's GUI.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/gui/GUISkin.h"
#include "platform/engine/gui/GuiDrawCommand.h"
#include "platform/engine/gui/ScaleMode.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/Texture.h"

namespace engine {

class GUI {
 public:
  GUI() = delete;

  // Tint of control backgrounds; white by default.
  static Color backgroundColor();
  static void SetBackgroundColor(Color color);
  // Tint of control text; white by default.
  static Color contentColor();
  static void SetContentColor(Color color);
  // The skin in use (the default skin unless replaced).
  static GUISkin& skin();

  // Explicitly placed controls. Button returns true in the pass in which it was clicked.
  static bool Button(const Rect& position, std::string_view text, const GUIStyle& style);
  static bool Button(const Rect& position, std::string_view text);
  static void Label(const Rect& position, std::string_view text, const GUIStyle& style);
  static void Label(const Rect& position, std::string_view text);
  static void Box(const Rect& position, std::string_view text);
  // A single-line text field showing text; returns the text as edited in this pass (the same text
  // when nothing was typed). Typed line breaks are dropped.
  static std::string TextField(const Rect& position, std::string_view text);
  // The same with every character shown as maskChar; the recorded command holds only the mask,
  // never the text.
  static std::string PasswordField(const Rect& position, std::string_view password, char maskChar = '*');

  // Draws image in position (GUI pixels: origin at the top-left of the screen, y down) in the
  // frame's GUI pass, fitted by scaleMode; imageAspect 0 takes the image's own. The short forms
  // draw untinted, alpha-blended, with square corners; borderWidth above 0 draws only a frame
  // that wide, and borderRadius rounds the corners (at most half the shorter side). A missing
  // image is logged as a warning and nothing is recorded.
  static void DrawTexture(const Rect& position, const Ref<Texture>& image);
  static void DrawTexture(const Rect& position, const Ref<Texture>& image, ScaleMode scaleMode,
                          bool alphaBlend = true, float imageAspect = 0.0f);
  static void DrawTexture(const Rect& position, const Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend,
                          float imageAspect, Color color, float borderWidth, float borderRadius);
  static void DrawTexture(const Rect& position, const Ref<Texture>& image, ScaleMode scaleMode, bool alphaBlend,
                          float imageAspect, Color color, Vector4 borderWidths, float borderRadius);

  // ---- headless recording and scripted input ----
  // The controls recorded since the last ClearCommands, in call order; at most kCommandCapacity
  // of them (the older half is dropped when it is full).
  static const std::vector<GuiDrawCommand>& Commands();
  static constexpr std::size_t kCommandCapacity = 8192;
  static void ClearCommands();
  // The next button drawn with exactly this text reports one click.
  static void QueueClick(std::string text);
  // The next text or password field drawn receives these keys: characters are appended, '\b'
  // removes the last character (a whole UTF-8 sequence).
  static void QueueTyping(std::string keys);
  // The textures drawn since the last GUI pass took them, in call order (the pass draws these and
  // then clears them; Commands keeps its own record).
  static const std::vector<GuiDrawCommand>& FrameTextures();
  static void ClearFrameTextures();
  // Drops queued clicks, recorded commands, colours and skin changes (tests call it first).
  static void Reset();

  // Records a control and, for buttons, consumes a queued click (used by GUILayout).
  static bool Record(GuiDrawCommand command);
};

}  // namespace engine
