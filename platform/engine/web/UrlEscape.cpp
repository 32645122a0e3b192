#include "platform/engine/web/UrlEscape.h"

namespace engine {

namespace {

// Appends text escaped, leaving the unreserved characters (and '/' when keepSlash) as they are.
void AppendEscaped(std::string& out, std::string_view text, bool keepSlash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Plain char may be signed, so a byte such as 0xC3 would be negative and its shift would index
    // kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~' || (keepSlash && byte == '/');
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // High four bits first: a space, 0x20, gives '2' then '0', so "%20".
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

}  // namespace

std::string EscapeUrl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, false);
  return out;
}

std::string FileUrl(std::string_view absolutePath) {
  std::string out = "file://";
  out.reserve(out.size() + absolutePath.size());
  AppendEscaped(out, absolutePath, true);
  return out;
}

}  // namespace engine
