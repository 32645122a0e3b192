/*
 * Fills a skin with its default styles and looks styles up by name, falling back to a default
 * style when a name is unknown.
 */
#include "platform/engine/gui/GUISkin.h"

#include <string>

#include "platform/engine/base/Debug.h"

namespace engine {

GUISkin::GUISkin() {
  const Color text{0.9f, 0.9f, 0.9f, 1.0f};
  for (const char* name : {"box", "button", "label", "textField", "toggle"}) {
    GUIStyle style(name);
    style.normal.textColor = text;
    style.hover.textColor = Color::white;
    style.active.textColor = Color::white;
    // Wrapping the name in a string_view compares characters; comparing the plain pointers would
    // not.
    style.alignment = std::string_view(name) == "button" || std::string_view(name) == "box"
                          ? TextAnchor::MiddleCenter
                          : TextAnchor::UpperLeft;
    styles_[name] = style;
  }
}

const GUIStyle* GUISkin::FindStyle(std::string_view name) const {
  const auto it = styles_.find(name);
  return it == styles_.end() ? nullptr : &it->second;
}

const GUIStyle& GUISkin::GetStyle(std::string_view name) const {
  if (const GUIStyle* style = FindStyle(name)) return *style;
  Debug::LogWarning("Unable to find style '" + std::string(name) + "' in skin");
  // Fallbacks have their own map, so FindStyle still reports the name as missing. Map entries do
  // not move, so the returned reference stays valid as more are added.
  auto it = fallbacks_.find(name);
  if (it == fallbacks_.end()) it = fallbacks_.emplace(std::string(name), GUIStyle(std::string(name))).first;
  return it->second;
}

void GUISkin::SetStyle(const GUIStyle& style) { styles_[style.name] = style; }

}  // namespace engine
