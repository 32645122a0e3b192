#pragma once
// One control that the headless immediate-mode GUI would have drawn. The GUI records these in
// call order so tests (and a debugging overlay) can inspect what a GUI pass produced.

#include <string>
#include <vector>

#include "platform/engine/gui/GUILayoutOption.h"
#include "platform/engine/gui/GUIStyle.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"

namespace engine {

struct GuiDrawCommand {
  enum class Kind { Button, Label, Box, TextField, PasswordField };
  Kind kind = Kind::Button;
  std::string text;                 // for a password field: the masked text as shown
  GUIStyle style;
  Color backgroundColor;            // GUI::backgroundColor when the control was drawn
  Color contentColor;               // GUI::contentColor when the control was drawn
  Rect position;                    // explicit rectangle; zero for laid-out controls
  std::vector<GUILayoutOption> options;  // layout options, in the order given
  bool clicked = false;             // a button reported a click in this pass
};

}  // namespace engine
