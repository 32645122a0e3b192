/*
 * Cuts a callback text into pairs and collects them in a map. Splitting comes before decoding, so
 * an escaped '&' or '=' stays part of its name or value. A '+' is kept as it is, not turned into a
 * space.
 */
#include "app/web/CallbackQuery.h"

namespace appweave {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimSpace(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string DecodePercentEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist, so a cut-off "%4" at the end is copied literally. "%2F" gives 2 * 16
    // + 15 = 47, which is '/'.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own increment skips the '%'.
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::map<std::string, std::string> ParseCallbackQuery(std::string_view text) {
  text = TrimSpace(text);
  if (const auto question = text.find('?'); question != std::string_view::npos) text.remove_prefix(question + 1);
  std::map<std::string, std::string> values;
  while (!text.empty()) {
    const auto end = text.find('&');
    // Without a further '&', end is npos and substr takes the whole rest.
    const std::string_view pair = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    values[DecodePercentEscapes(pair.substr(0, equals))] = DecodePercentEscapes(pair.substr(equals + 1));
  }
  return values;
}

}  // namespace appweave
