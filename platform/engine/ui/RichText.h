#pragma once
// Rich-text markup of labels: <b>, <i>, <u>, <size=N> (pixels) or <size=N%> (of the element's
// font size, however the tags nest), <color=#RRGGBB> or <color=#RRGGBBAA>,
// <link="id"> (or <link=id>) and <noparse>. A tag that is malformed, unknown or not closed in
// order shows as plain text. Escape makes any text show literally (for untrusted texts).

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"

namespace engine {

struct RichTextSpan {
  std::string text;  // UTF-8
  bool bold = false;
  bool italic = false;
  bool underline = false;
  float size = 0.0f;       // pixels; 0: see sizeScale
  float sizeScale = 0.0f;  // a fraction of the element's font size; 0 with size 0: the font size
  bool hasColor = false;
  Color color;
  std::string link;  // link id, empty outside a link
  // The span's font size in an element whose font size is elementSize.
  float FontSize(float elementSize) const {
    return size > 0 ? size : sizeScale > 0 ? sizeScale * elementSize : elementSize;
  }
};

class RichText {
 public:
  RichText() = delete;
  // The spans of text (plain when rich is false). out is cleared first.
  static void Parse(std::string_view text, bool rich, std::vector<RichTextSpan>& out);
  // Text that shows exactly as given when parsed as rich text.
  static std::string Escape(std::string_view text);
  // Decodes one UTF-8 code point at text[i] and advances i; invalid bytes give U+FFFD.
  static char32_t NextCodePoint(std::string_view text, std::size_t& i);
};

}  // namespace engine
