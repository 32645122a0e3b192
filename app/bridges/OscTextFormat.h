// `OscTextFormat`: fills the numbered holes ("{0}", "{1}") of a fixed text with values.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace appweave {

// Goes over the pattern once, so braces inside an inserted value are not expanded. With the values
// a and b, "{1}-{0}" gives "b-a", while "{2}" stays as written.
inline std::string OscTextFormat(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
        pattern[i + 1] <= '9') {
      const auto k = static_cast<std::size_t>(pattern[i + 1] - '0');
      if (k < values.size()) {
        out += *(values.begin() + k);
        // With the loop's own increment this passes all three characters of the hole.
        i += 2;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace appweave
