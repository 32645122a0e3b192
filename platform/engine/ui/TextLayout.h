#pragma once
// Places the glyphs of a (rich) text with the UI font: lines split at '\n' and, when a width is
// given and wrapping is on, at spaces (and, with breakWords, inside a word that no space on its
// line can move to the next). The same placement serves measuring, drawing and link
// hit-testing, so what is measured is what is drawn. Buffers are kept between builds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/StyleTypes.h"

namespace engine {

struct PlacedGlyph {
  std::uint32_t glyph = 0;
  char32_t codePoint = 0;
  float x = 0;  // pen position, local to the text box
  float baseline = 0;
  float size = 12;
  float advance = 0;
  Color color;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int span = 0;  // index into spans
};

struct TextLink {
  std::string id;
  std::string text;
  Rect box;  // union of its glyph boxes (one rect per link; multi-line links take the union)
};

struct TextStyle {
  float fontSize = 12;
  FontStyle fontStyle = FontStyle::Normal;
  Color color = Color(0, 0, 0, 1);
  bool richText = true;
  bool wrap = false;          // white-space: normal within a width
  bool breakWords = false;    // overflow-wrap: anywhere (with wrap): a word wider than a line breaks
  float maxWidth = 1e30f;     // wrapping width in px
  TextAnchor align = TextAnchor::UpperLeft;
};

class TextLayout {
 public:
  void Build(std::string_view text, const TextStyle& style);
  Vector2 size() const { return size_; }
  const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
  const std::vector<TextLink>& links() const { return links_; }
  // Moves every glyph by offset (alignment inside a box).
  void Offset(Vector2 offset);

 private:
  std::vector<RichTextSpan> spans_;
  std::vector<PlacedGlyph> glyphs_;
  std::vector<TextLink> links_;
  std::vector<int> lineStarts_;
  Vector2 size_;
};

}  // namespace engine
