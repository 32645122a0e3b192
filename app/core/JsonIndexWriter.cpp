/*
 * Turns single text and number values into JSON tokens at the end of a growing string; the
 * templates that walk objects and sequences call in here for member names and leaf values. Text is
 * scanned once from left to right, and each byte is copied, escaped or replaced, so the output
 * stays valid UTF-8 whatever the input holds. No state is kept between calls.
 */
#include "app/core/JsonIndexWriter.h"

namespace appweave::JsonIndexWriter::internal {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at text[pos], or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t pos) {
  // Goes through unsigned char because a plain char may be signed, which would make bytes from
  // 0x80 up negative and break the comparisons below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  // Smallest code point for each length, indexed by the length. C3 A9 gives (3 << 6) | 0x29 =
  // 0xE9, which is at least 0x80 and passes; C0 80 gives 0 and is refused as overlong.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      // A run of plain characters goes in one append.
      std::size_t end = pos + 1;
      while (end < text.size()) {
        const unsigned char d = static_cast<unsigned char>(text[end]);
        if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
        ++end;
      }
      out.append(text.substr(pos, end - pos));
      pos = end;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; ++pos; continue;
      case '\\': out += "\\\\"; ++pos; continue;
      case '\b': out += "\\b"; ++pos; continue;
      case '\f': out += "\\f"; ++pos; continue;
      case '\n': out += "\\n"; ++pos; continue;
      case '\r': out += "\\r"; ++pos; continue;
      case '\t': out += "\\t"; ++pos; continue;
      default: break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
      ++pos;
      continue;
    }
    const std::size_t length = Utf8Length(text, pos);
    if (length == 0) {
      // One replacement for the bad byte and the continuation bytes that follow it.
      out += kReplacement;
      // With E2 82 followed by "b", both bad bytes give one replacement and the "b" is kept.
      ++pos;
      while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    } else {
      out.append(text.substr(pos, length));
      pos += length;
    }
  }
  out += '"';
}

namespace {

// The shortest text that reads back as value; null for a number JSON cannot hold.
template <class Floating>
void AppendShortest(std::string& out, Floating value) {
  // to_chars would write inf or nan here, which no JSON reader accepts.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Ample for the shortest form of a double, which needs at most 24 characters, so the error code
  // is not examined.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

}  // namespace

// Kept apart from the double version: 0.1f is written as 0.1, while widened to double first it
// would come out as 0.10000000149011612.
void AppendFloat(std::string& out, float value) { AppendShortest(out, value); }
void AppendDouble(std::string& out, double value) { AppendShortest(out, value); }

}  // namespace appweave::JsonIndexWriter::internal
