#pragma once
// One control that the headless immediate-mode GUI would have drawn. The GUI records these in
// call order so tests (and a debugging overlay) can inspect what a GUI pass produced. Textures
// (DrawTexture) are also drawn: the GUI pass (GUIPass.h) puts them on the screen.

#include <string>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/gui/GUILayoutOption.h"
#include "platform/engine/gui/GUIStyle.h"
#include "platform/engine/gui/ScaleMode.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/Texture.h"

namespace engine {

struct GuiDrawCommand {
  enum class Kind { Button, Label, Box, TextField, PasswordField, DrawTexture };
  Kind kind = Kind::Button;
  std::string text;                 // for a password field: the masked text as shown
  GUIStyle style;
  Color backgroundColor;            // GUI::backgroundColor when the control was drawn
  Color contentColor;               // GUI::contentColor when the control was drawn
  Rect position;                    // explicit rectangle; zero for laid-out controls
  std::vector<GUILayoutOption> options;  // layout options, in the order given
  bool clicked = false;             // a button reported a click in this pass
  // DrawTexture: the image, how it fits the rectangle, whether its alpha blends (false: drawn
  // opaque), its aspect (0: the texture's own), the tint, the border widths (left, top, right,
  // bottom; all 0 fills the rectangle) and the corner radius, in GUI pixels.
  Ref<Texture> texture;
  ScaleMode scaleMode = ScaleMode::StretchToFill;
  bool alphaBlend = true;
  float imageAspect = 0.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4 borderWidths;
  float borderRadius = 0.0f;
};

}  // namespace engine
