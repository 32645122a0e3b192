// `NamedColorTable`: the application's fixed colours, parsed once from HTML colour texts on first
// use and never changed: colours C0 to C28, three button colour sets, colours D0 to D4 and a
// lookup from colour names. Thread-safe to read once built (static initialisation).
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/gui/ColorBlock.h"
#include "platform/engine/math/Color.h"

namespace appweave {

class NamedColorTable {
 public:
  NamedColorTable() = delete;

  static constexpr int kColorCount = 29;  // C0 .. C28
  static constexpr int kDColorCount = 5;  // D0 .. D4

  // C0 .. C28 by index. C23 is transparent black; C24 and C27 repeat C0's text, C28 C10's.
  static const std::array<engine::Color, kColorCount>& Colors();
  // D0 .. D4 by index. D3 repeats D0's text, D4 C10's.
  static const std::array<engine::Color, kDColorCount>& DColors();
  // Button sets: A (C24, C25, C26, C27, C28), B (all C28), C (D0 .. D4); multiplier 1, 0.1 s fade.
  static const engine::ColorBlock& SetA();
  static const engine::ColorBlock& SetB();
  static const engine::ColorBlock& SetC();
  // Twenty named colours: C0-C4, C6-C10, C12-C18, C20-C22.
  static const std::map<std::string, engine::Color, std::less<>>& ByName();

  // Colours for the viewport's markers: C0 for highlighted bones, C19 for styled bone markers,
  // C20 for highlighted capture-area handles.
  static const engine::Color& BoneHighlight() { return Colors()[0]; }
  static const engine::Color& BoneMarker() { return Colors()[19]; }
  static const engine::Color& AreaHandleHighlight() { return Colors()[20]; }

  // The colour of an HTML colour text ("#RRGGBB", "#RGBA", "red", ...); (0, 0, 0, 0) when the
  // text does not parse.
  static engine::Color ParseColor(std::string_view text);
};

}  // namespace appweave
