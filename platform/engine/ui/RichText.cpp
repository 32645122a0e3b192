/*
 * Turns marked-up text into spans of uniform style, and decodes UTF-8 for code that walks the
 * result. Parse scans byte by byte, asks ReadTag about each opening angle bracket and keeps a
 * stack of the tags in effect. A span ends wherever that stack changes. Whatever is not accepted
 * as a tag stays in the text, so no input is an error.
 */
#include "platform/engine/ui/RichText.h"

#include <charconv>
#include <cmath>

#include "platform/engine/ui/StyleSheetParser.h"

namespace engine {

namespace {

enum class TagKind { None, Bold, Italic, Underline, Size, Color, Link, NoParse };

struct Tag {
  TagKind kind = TagKind::None;
  bool closing = false;
  float size = 0;
  bool sizePercent = false;  // size is a percentage of the element's font size
  Color color;
  std::string link;
};

// Reads the tag "<...>" that starts at text[0]; false when it is not a tag we know.
bool ReadTag(std::string_view text, Tag& tag, std::size_t& length) {
  const std::size_t end = text.find('>');
  // At most 255 characters may stand between the brackets, which also keeps a distant closing
  // bracket from making a tag of a long passage.
  if (end == std::string_view::npos || end > 256) return false;
  std::string_view body = text.substr(1, end - 1);
  length = end + 1;
  tag = Tag{};
  if (!body.empty() && body[0] == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  std::string_view name = body, value;
  const std::size_t eq = body.find('=');
  if (eq != std::string_view::npos) {
    name = body.substr(0, eq);
    value = body.substr(eq + 1);
    if (tag.closing) return false;
  }
  if (name == "b") tag.kind = TagKind::Bold;
  else if (name == "i") tag.kind = TagKind::Italic;
  else if (name == "u") tag.kind = TagKind::Underline;
  else if (name == "noparse") tag.kind = TagKind::NoParse;
  else if (name == "size") tag.kind = TagKind::Size;
  else if (name == "color") tag.kind = TagKind::Color;
  else if (name == "link") tag.kind = TagKind::Link;
  else return false;
  const bool needsValue = tag.kind == TagKind::Size || tag.kind == TagKind::Color || tag.kind == TagKind::Link;
  if (tag.closing) return true;
  // The equals sign must be there for size, color and link, and must be absent for the others.
  // Closing tags have returned already, as they carry no value.
  if (needsValue != (eq != std::string_view::npos)) return false;
  if (tag.kind == TagKind::Size) {
    std::string_view digits = value;
    if (digits.size() > 2 && digits.substr(digits.size() - 2) == "px") {
      digits.remove_suffix(2);
    } else if (digits.size() > 1 && digits.back() == '%') {
      digits.remove_suffix(1);
      tag.sizePercent = true;
    }
    float v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The number must use up all the digits, so 12abc fails. from_chars also reads inf and nan,
    // hence the finite check. The limit of 1000 holds for pixels and percentages alike.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(v) || v <= 0 || v > 1000) return false;
    tag.size = v;
  } else if (tag.kind == TagKind::Color) {
    // The length counts the hash sign: 7 for RRGGBB, 9 for RRGGBBAA.
    if (value.size() != 7 && value.size() != 9) return false;
    if (!StyleSheetParser::ParseColor(value, tag.color)) return false;
  } else if (tag.kind == TagKind::Link) {
    // The size test keeps a lone quote character from counting as both its own opening and closing
    // quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    tag.link = std::string(value);
  }
  return true;
}

}  // namespace

char32_t RichText::NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte's top bits give the sequence length. 0 marks a byte that cannot start one, such
  // as a stray continuation byte. The caller must pass i below text.size().
  const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
    // Only one byte is skipped on bad input, so a loop always moves on and the bytes after it are
    // decoded afresh.
    ++i;
    return 0xFFFD;
  }
  // The mask drops the length bits of the lead byte and each later byte adds six bits. E2 82 AC:
  // E2 & 0F is 2, then 0x82, then 0x20AC.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(length);
  return code;
}

void RichText::Parse(std::string_view text, bool rich, std::vector<RichTextSpan>& out) {
  out.clear();
  RichTextSpan current;
  std::vector<Tag> open;  // the tags in effect, innermost last
  auto flush = [&]() {
    if (!current.text.empty()) out.push_back(current);
    current.text.clear();
  };
  // Rebuilds the style from the whole stack, outermost tag first, so inner tags win and popping
  // one brings back the outer value. With size 20 around size 50%, the text after the inner
  // closing tag is at 20 pixels again.
  auto applyState = [&]() {
    RichTextSpan s;
    for (const Tag& t : open) {
      switch (t.kind) {
        case TagKind::Bold: s.bold = true; break;
        case TagKind::Italic: s.italic = true; break;
        case TagKind::Underline: s.underline = true; break;
        case TagKind::Size:
          s.size = t.sizePercent ? 0.0f : t.size;
          s.sizeScale = t.sizePercent ? t.size / 100.0f : 0.0f;
          break;
        case TagKind::Color: s.hasColor = true; s.color = t.color; break;
        case TagKind::Link: s.link = t.link; break;
        default: break;
      }
    }
    current.bold = s.bold;
    current.italic = s.italic;
    current.underline = s.underline;
    current.size = s.size;
    current.sizeScale = s.sizeScale;
    current.hasColor = s.hasColor;
    current.color = s.color;
    current.link = s.link;
  };
  bool noParse = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (rich && text[i] == '<') {
      Tag tag;
      std::size_t length = 0;
      const bool known = ReadTag(text.substr(i), tag, length);
      // While noparse is in force only its own closing tag counts. It is a flag and not on the
      // stack, so it neither splits a span nor disturbs the nesting.
      if (noParse) {
        if (known && tag.closing && tag.kind == TagKind::NoParse) {
          noParse = false;
          i += length;
          continue;
        }
      } else if (known && tag.kind == TagKind::NoParse && !tag.closing) {
        noParse = true;
        i += length;
        continue;
      } else if (known && !tag.closing && open.size() < 32) {
        flush();
        open.push_back(tag);
        applyState();
        i += length;
        continue;
      } else if (known && tag.closing && !open.empty() && open.back().kind == tag.kind) {
        flush();
        open.pop_back();
        applyState();
        i += length;
        continue;
      }
    }
    // Only this one byte is taken as text, so a real tag may still start inside a rejected one.
    current.text.push_back(text[i]);
    ++i;
  }
  // Tags left open keep their effect up to the end of the text.
  flush();
}

std::string RichText::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Inside noparse the bracket fails as a tag and becomes text; the closing tag after it is then
    // recognised. No span is split by this.
    if (c == '<') out += "<noparse><</noparse>";
    else out.push_back(c);
  }
  return out;
}

}  // namespace engine
