#pragma once
// Automatically laid-out immediate-mode controls and their sizing options. Headless: controls
// are recorded by GUI (see GUI.h) with their layout options.

#include <initializer_list>
#include <string_view>

#include "platform/engine/gui/GUI.h"
#include "platform/engine/gui/GUILayoutOption.h"
#include "platform/engine/gui/GUIStyle.h"

namespace engine {

class GUILayout {
 public:
  GUILayout() = delete;

  static GUILayoutOption Width(float width) { return {GUILayoutOption::Kind::FixedWidth, width}; }
  static GUILayoutOption Height(float height) {
    return {GUILayoutOption::Kind::FixedHeight, height};
  }
  static GUILayoutOption MinWidth(float width) { return {GUILayoutOption::Kind::MinWidth, width}; }
  static GUILayoutOption MinHeight(float height) {
    return {GUILayoutOption::Kind::MinHeight, height};
  }

  // A button; true in the pass in which it was clicked.
  static bool Button(std::string_view text, const GUIStyle& style,
                     std::initializer_list<GUILayoutOption> options = {});
  static bool Button(std::string_view text, std::initializer_list<GUILayoutOption> options = {});
  static void Label(std::string_view text, std::initializer_list<GUILayoutOption> options = {});
};

}  // namespace engine
