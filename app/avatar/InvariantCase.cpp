#include "app/avatar/InvariantCase.h"

#include <unicode/uchar.h>

#include <cstdint>

#include "platform/engine/base/Utf8.h"

namespace appweave {

namespace {

// Well-formed UTF-8 after the Unicode standard's table of byte sequences: the second byte's range
// depends on the first byte (which rules out overlong forms, surrogates and values past
// U+10FFFF); every later byte is 80..BF.
bool InRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

InvariantCase::Decoded Invalid(unsigned char b) { return {static_cast<char32_t>(b), 1, false}; }

// Maps each character through `map`, copying malformed bytes; ASCII text takes the short road.
template <class Map>
std::string MapText(std::string_view text, Map map, char asciiLow, char asciiHigh, int delta) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      char c = static_cast<char>(b);
      if (c >= asciiLow && c <= asciiHigh) c = static_cast<char>(c + delta);
      out.push_back(c);
      ++i;
      continue;
    }
    const InvariantCase::Decoded d = InvariantCase::DecodeAt(text, i);
    if (d.valid) {
      InvariantCase::AppendUtf8(out, map(d.codePoint));
    } else {
      out.push_back(text[i]);
    }
    i += d.length;
  }
  return out;
}

}  // namespace

InvariantCase::Decoded InvariantCase::DecodeAt(std::string_view text, std::size_t position) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + position;
  const std::size_t left = text.size() - position;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (InRange(b0, 0xC2, 0xDF)) {
    length = 2;
    value = b0 & 0x1F;
  } else if (InRange(b0, 0xE0, 0xEF)) {
    length = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (InRange(b0, 0xF0, 0xF4)) {
    length = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return Invalid(b0);
  }
  if (left < length) return Invalid(b0);
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = p[k];
    const bool ok = k == 1 ? InRange(b, low, high) : InRange(b, 0x80, 0xBF);
    if (!ok) return Invalid(b0);
    value = (value << 6) | (b & 0x3F);
  }
  return {value, length, true};
}

InvariantCase::Decoded InvariantCase::DecodeBefore(std::string_view text, std::size_t end) {
  // A UTF-8 sequence is at most four bytes long: try the longest start first, never reading past
  // `end`.
  const std::string_view head = text.substr(0, end);
  for (std::size_t length = 4; length >= 1; --length) {
    if (end < length) continue;
    const Decoded d = DecodeAt(head, end - length);
    if (d.valid && d.length == length) return d;
  }
  return Invalid(static_cast<unsigned char>(head[end - 1]));
}

void InvariantCase::AppendUtf8(std::string& out, char32_t c) { engine::utf8::Append(out, c); }

std::string InvariantCase::ToLower(std::string_view text) {
  return MapText(
      text, [](char32_t c) { return ToLower(c); }, 'A', 'Z', 'a' - 'A');
}

std::string InvariantCase::ToUpper(std::string_view text) {
  return MapText(
      text, [](char32_t c) { return ToUpper(c); }, 'a', 'z', 'A' - 'a');
}

char32_t InvariantCase::ToLower(char32_t c) {
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

char32_t InvariantCase::ToUpper(char32_t c) {
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

bool InvariantCase::IsLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; }

bool InvariantCase::IsUpper(char32_t c) {
  return u_charType(static_cast<UChar32>(c)) == U_UPPERCASE_LETTER;
}

bool InvariantCase::IsLower(char32_t c) {
  return u_charType(static_cast<UChar32>(c)) == U_LOWERCASE_LETTER;
}

}  // namespace appweave
