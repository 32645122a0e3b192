#include "platform/engine/ui/TextLayout.h"

#include <algorithm>

#include "platform/engine/ui/UiFont.h"

namespace engine {

void TextLayout::Build(std::string_view text, const TextStyle& style) {
  UiFont& font = UiFont::Default();
  RichText::Parse(text, style.richText, spans_);
  glyphs_.clear();
  links_.clear();
  lineStarts_.clear();
  lineStarts_.push_back(0);
  float x = 0;
  int lastSpace = -1;  // index of the last space glyph on the current line
  std::uint32_t previous = 0;
  const bool bold = style.fontStyle == FontStyle::Bold || style.fontStyle == FontStyle::BoldAndItalic;
  const bool italic = style.fontStyle == FontStyle::Italic || style.fontStyle == FontStyle::BoldAndItalic;
  for (std::size_t s = 0; s < spans_.size(); ++s) {
    const RichTextSpan& span = spans_[s];
    const float size = span.FontSize(style.fontSize);
    std::size_t i = 0;
    while (i < span.text.size()) {
      const char32_t c = RichText::NextCodePoint(span.text, i);
      if (c == '\n') {
        lineStarts_.push_back(static_cast<int>(glyphs_.size()));
        x = 0;
        lastSpace = -1;
        previous = 0;
        continue;
      }
      PlacedGlyph g;
      g.codePoint = c;
      g.glyph = font.GlyphIndex(c);
      g.size = size;
      x += font.Kerning(previous, g.glyph, size);
      g.x = x;
      g.advance = font.Advance(c, size);
      g.color = span.hasColor ? span.color : style.color;
      g.bold = bold || span.bold;
      g.italic = italic || span.italic;
      g.underline = span.underline;
      g.span = static_cast<int>(s);
      previous = g.glyph;
      // Wrap: the line is too wide and a space earlier on it can end it.
      if (style.wrap && c != ' ' && x + g.advance > style.maxWidth && lastSpace >= lineStarts_.back()) {
        const int next = lastSpace + 1;
        const float shift = next < static_cast<int>(glyphs_.size()) ? glyphs_[static_cast<std::size_t>(next)].x : x;
        for (std::size_t k = static_cast<std::size_t>(next); k < glyphs_.size(); ++k) glyphs_[k].x -= shift;
        lineStarts_.push_back(next);
        x -= shift;
        g.x = x;
        lastSpace = -1;
      } else if (style.wrap && style.breakWords && c != ' ' && x + g.advance > style.maxWidth &&
                 static_cast<int>(glyphs_.size()) > lineStarts_.back()) {
        // No space on the line to end it: the word itself breaks before the glyph that overflows,
        // so that a path or an address reads whole over several lines instead of being cut.
        lineStarts_.push_back(static_cast<int>(glyphs_.size()));
        x = 0;
        g.x = 0;
        lastSpace = -1;
      }
      if (c == ' ') lastSpace = static_cast<int>(glyphs_.size());
      glyphs_.push_back(g);
      x += g.advance;
    }
  }
  // Lines: height from their largest glyph (the font size for an empty line).
  float top = 0, width = 0;
  lineStarts_.push_back(static_cast<int>(glyphs_.size()));
  for (std::size_t l = 0; l + 1 < lineStarts_.size(); ++l) {
    const auto begin = static_cast<std::size_t>(lineStarts_[l]);
    const auto end = static_cast<std::size_t>(lineStarts_[l + 1]);
    float size = 0, lineWidth = 0;
    for (std::size_t k = begin; k < end; ++k) {
      size = std::max(size, glyphs_[k].size);
      // Trailing spaces of a wrapped line do not count.
      if (glyphs_[k].codePoint != ' ') lineWidth = std::max(lineWidth, glyphs_[k].x + glyphs_[k].advance);
    }
    if (size == 0) size = style.fontSize;
    const float baseline = top + font.Ascent(size);
    for (std::size_t k = begin; k < end; ++k) glyphs_[k].baseline = baseline;
    top += font.LineHeight(size);
    width = std::max(width, lineWidth);
  }
  size_ = Vector2(width, top);
  // Links: one box per link span run.
  for (const PlacedGlyph& g : glyphs_) {
    const RichTextSpan& span = spans_[static_cast<std::size_t>(g.span)];
    if (span.link.empty()) continue;
    const Rect box(g.x, g.baseline - font.Ascent(g.size), g.advance, font.LineHeight(g.size));
    if (links_.empty() || links_.back().id != span.link) {
      links_.push_back(TextLink{span.link, span.text, box});
      continue;
    }
    Rect& r = links_.back().box;
    const float x0 = std::min(r.x, box.x), y0 = std::min(r.y, box.y);
    const float x1 = std::max(r.x + r.width, box.x + box.width), y1 = std::max(r.y + r.height, box.y + box.height);
    r = Rect(x0, y0, x1 - x0, y1 - y0);
  }
}

void TextLayout::Offset(Vector2 offset) {
  for (auto& g : glyphs_) {
    g.x += offset.x;
    g.baseline += offset.y;
  }
  for (auto& l : links_) {
    l.box.x += offset.x;
    l.box.y += offset.y;
  }
}

}  // namespace engine
