/*
 * Converts between colours and HTML colour text. Parsing turns hex digits or a table entry into
 * four channels from 0 to 255, which pass through Color32 to become a Color; formatting goes the
 * other way, from Color through Color32 to hex digits. The output colour is assigned only after
 * the whole text has been accepted.
 */
#include "platform/engine/base/ColorUtility.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/engine/math/Color32.h"

namespace engine {

namespace {

// rgb is packed as 0xRRGGBB; alpha is not stored, and the parser supplies 255.
struct NamedColor {
  const char* name;
  std::uint32_t rgb;
};

// Names must be lower case, because the input is lowered before the comparison. The array size
// must match the entries: a larger one would leave null names, which the string comparison cannot
// take.
constexpr std::array<NamedColor, 23> kNamed{{
    {"red", 0xFF0000},     {"cyan", 0x00FFFF},      {"blue", 0x0000FF},   {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080},  {"yellow", 0xFFFF00}, {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF}, {"white", 0xFFFFFF},     {"silver", 0xC0C0C0}, {"grey", 0x808080},
    {"gray", 0x808080},    {"black", 0x000000},     {"orange", 0xFFA500}, {"brown", 0xA52A2A},
    {"maroon", 0x800000},  {"green", 0x008000},     {"olive", 0x808000},  {"navy", 0x000080},
    {"teal", 0x008080},    {"aqua", 0x00FFFF},      {"magenta", 0xFF00FF},
}};

// Returns 0 to 15, or -1 for a character that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color FromBytes(int r, int g, int b, int a) {
  return Color32(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                 static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a));
}

// Writes the high four bits first, so the byte 0xA5 becomes "A5" and 0x0A keeps its leading zero.
std::string Hex(std::initializer_list<std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
  if (text.empty()) return false;
  if (text.front() == '#') {
    const std::string_view hex = text.substr(1);
    std::array<int, 8> digits{};
    // Checking the length first keeps the loop within the eight slots of digits.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    for (size_t i = 0; i < hex.size(); ++i) {
      digits[i] = HexDigit(hex[i]);
      if (digits[i] < 0) return false;
    }
    if (hex.size() <= 4) {
      // Short forms repeat each digit: #F80 is #FF8800.
      const int a = hex.size() == 4 ? digits[3] * 17 : 255;
      // Multiplying by 17 repeats a digit, as d * 16 + d: 8 becomes 136, which is 0x88.
      color = FromBytes(digits[0] * 17, digits[1] * 17, digits[2] * 17, a);
    } else {
      const int a = hex.size() == 8 ? digits[6] * 16 + digits[7] : 255;
      // Two digits make one channel: "A5" gives 10 * 16 + 5 = 165.
      color = FromBytes(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3],
                        digits[4] * 16 + digits[5], a);
    }
    return true;
  }
  std::string lower;
  // The cast matters because tolower is undefined for negative values, which a plain char may
  // hold.
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedColor& named : kNamed) {
    if (lower == named.name) {
      color = FromBytes(static_cast<int>((named.rgb >> 16) & 0xFF),
                        static_cast<int>((named.rgb >> 8) & 0xFF),
                        static_cast<int>(named.rgb & 0xFF), 255);
      return true;
    }
  }
  return false;
}

// Alpha is dropped, so an opaque and a transparent red both give "FF0000".
std::string ColorUtility::ToHtmlStringRGB(Color color) {
  const Color32 c(color);
  return Hex({c.r, c.g, c.b});
}

std::string ColorUtility::ToHtmlStringRGBA(Color color) {
  const Color32 c(color);
  return Hex({c.r, c.g, c.b, c.a});
}

}  // namespace engine
