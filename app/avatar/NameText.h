// Small text helpers of the bone-name code (normalisation, the variant table): ordinal, byte-wise,
// for names that may hold any bytes. Pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace appweave::name_text {

// Every non-overlapping occurrence of `from` (non-empty), scanning left to right, replaced by
// `to`; the replaced text is not scanned again.
inline std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos;
       at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// The pieces of text between every occurrence of `separator`, empty pieces kept (n separators
// give n + 1 pieces).
inline std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace appweave::name_text
