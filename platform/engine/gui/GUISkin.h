#pragma once
// A named set of GUI styles. The default skin holds "box", "button", "label", "textField" and
// "toggle"; buttons centre their text. Main thread only.

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/gui/GUIStyle.h"

namespace engine {

class GUISkin {
 public:
  // The default skin's styles.
  GUISkin();

  // The style called name; a name the skin lacks logs a warning and gives a default style of
  // that name (the engine falls back the same way).
  const GUIStyle& GetStyle(std::string_view name) const;
  // The style called name, or nullptr.
  const GUIStyle* FindStyle(std::string_view name) const;
  // Adds or replaces a style (keyed by its name).
  void SetStyle(const GUIStyle& style);

  const GUIStyle& button() const { return GetStyle("button"); }
  const GUIStyle& label() const { return GetStyle("label"); }
  const GUIStyle& box() const { return GetStyle("box"); }

 private:
  std::map<std::string, GUIStyle, std::less<>> styles_;
  mutable std::map<std::string, GUIStyle, std::less<>> fallbacks_;
};

}  // namespace engine
