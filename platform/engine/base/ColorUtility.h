#pragma once
// Colours as HTML text.

#include <string>
#include <string_view>

#include "platform/engine/math/Color.h"

namespace engine {

class ColorUtility {
 public:
  ColorUtility() = delete;

  // Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits, either case; alpha 1 when not
  // given) or a colour name: red, cyan, blue, darkblue, lightblue, purple, yellow, lime,
  // fuchsia, white, silver, grey, gray, black, orange, brown, maroon, green, olive, navy, teal,
  // aqua, magenta (case-insensitive). Returns false and leaves color unchanged otherwise.
  static bool TryParseHtmlString(std::string_view text, Color& color);
  // "RRGGBB" / "RRGGBBAA", upper-case hex of the colour's 8-bit channels (no '#').
  static std::string ToHtmlStringRGB(Color color);
  static std::string ToHtmlStringRGBA(Color color);
};

}  // namespace engine
