// `InvariantCase`: letter tests and case mapping of bone names by the invariant Unicode rules.
//
// Bone names come from user files, so they are UTF-8 text that may hold any bytes. Mapping is the
// simple one-to-one case mapping of the Unicode character database (no locale, no special
// casing: 'ß' stays 'ß', 'İ' lowers to 'i'); a byte that does not start a well-formed UTF-8
// sequence is kept as it is. The process locale is never consulted. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace appweave {

class InvariantCase {
 public:
  InvariantCase() = delete;

  // One step of decoding: the code point at a position and how many bytes it took. A malformed
  // or truncated sequence, an overlong form or a surrogate gives valid = false and length 1 (the
  // single byte, reported as codePoint = that byte value).
  struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
    bool valid = false;
  };

  // The character starting at byte `position` (< text.size()).
  static Decoded DecodeAt(std::string_view text, std::size_t position);
  // The character that ends at byte `end` (0 < end <= text.size()): the longest well-formed
  // sequence ending there, else the single byte before `end`.
  static Decoded DecodeBefore(std::string_view text, std::size_t end);
  // Appends the UTF-8 form of a code point (<= U+10FFFF, not a surrogate).
  static void AppendUtf8(std::string& out, char32_t codePoint);

  // The text with every character mapped to lower (upper) case; malformed bytes unchanged.
  static std::string ToLower(std::string_view text);
  static std::string ToUpper(std::string_view text);
  static char32_t ToLower(char32_t c);
  static char32_t ToUpper(char32_t c);

  // General category L (Lu, Ll, Lt, Lm, Lo).
  static bool IsLetter(char32_t c);
  // General category Lu.
  static bool IsUpper(char32_t c);
  // General category Ll.
  static bool IsLower(char32_t c);
};

}  // namespace appweave
