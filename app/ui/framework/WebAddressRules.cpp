/*
 * Decides by plain text checks whether an address or a host has an accepted form, without
 * resolving or contacting anything. IsValidHost splits off brackets and port and leaves the pieces
 * to the small helpers, while IsHttpAddress looks only at characters, scheme and the presence of a
 * host.
 */
#include "app/ui/framework/WebAddressRules.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>

namespace appweave::ui::WebAddressRules {

namespace {

// Only text is lower-cased, so prefix must be given in lower case. The cast matters because
// tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPort(std::string_view text) {
  // The length test comes before stoi, so the number is at most 99999 and cannot overflow.
  if (!IsDigits(text) || text.size() > 5) return false;
  const int port = std::stoi(std::string(text));
  return port >= 1 && port <= 65535;
}

bool IsIpv4(std::string_view text) {
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty part fails IsDigits, which rejects "1..2.3" and a trailing dot.
    if (!IsDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

bool IsHostName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  std::size_t start = 0;
  std::string_view last;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view label = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty label also rules out a trailing dot, as in "host.".
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    const bool allowed = std::all_of(label.begin(), label.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
    });
    if (!allowed) return false;
    last = label;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A name whose last label is all digits is a mistyped address, not a name.
  return !IsDigits(last);
}

// Takes the text between the brackets; for "[]" that is empty and fails for want of a colon.
bool IsIpv6(std::string_view text) {
  if (text.find(':') == std::string_view::npos) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
  });
}

}  // namespace

bool IsHttpAddress(std::string_view text) {
  const bool unsafe = std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f || c == '\\';
  });
  if (unsafe) return false;
  std::string_view rest;
  if (StartsWithNoCase(text, "https://")) {
    rest = text.substr(8);
  } else if (StartsWithNoCase(text, "http://")) {
    rest = text.substr(7);
  } else {
    return false;
  }
  const std::size_t hostEnd = rest.find_first_of("/?#");
  return hostEnd != 0 && !rest.empty();
}

bool IsValidHost(std::string_view text) {
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || !IsIpv6(text.substr(1, close - 1))) return false;
    const std::string_view after = text.substr(close + 1);
    return after.empty() || (after.front() == ':' && IsPort(after.substr(1)));
  }
  std::string_view host = text;
  // An IPv6 address without brackets fails here: "::1" is split at its first colon, and ":1" is no
  // port.
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    if (!IsPort(text.substr(colon + 1))) return false;
    host = text.substr(0, colon);
  }
  return IsIpv4(host) || IsHostName(host);
}

}  // namespace appweave::ui::WebAddressRules
