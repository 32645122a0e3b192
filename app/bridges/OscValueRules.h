// `OscValueRules`: the small value rules the OSC senders share: a non-finite float goes out as 0,
// and texts are counted in characters (code points) and compared ignoring ASCII letter case.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

namespace appweave::OscValueRules {

inline float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Code points of a UTF-8 text (continuation bytes are not counted).
inline std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// Equal ignoring the case of ASCII letters (ordinal otherwise; never the user's locale).
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace appweave::OscValueRules
