/*
 * Decides whether a text may be used as the service's host and builds the page address from it.
 * IsAcceptable is the one rule: CheckOrLog adds a warning to it, and ServicePageAddress returns an
 * empty text when it fails.
 */
#include "app/ui/pages/ServiceHostText.h"

#include <arpa/inet.h>

#include "app/ui/pages/GuidedFlowTexts.h"
#include "platform/engine/base/Debug.h"

namespace appweave::ui::ServiceHostText {

namespace {

constexpr std::size_t kMaxHostName = 253;

bool IsIpLiteral(std::string_view host) {
  const std::string text(host);
  unsigned char buffer[16];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostName) return false;
  // Starting at '.' makes a leading dot count as an empty label, so ".a" is refused just as "a..b"
  // is.
  char previous = '.';
  for (const char c : host) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '-' && c != '.') return false;
    if (c == '.' && previous == '.') return false;  // empty label
    previous = c;
  }
  return true;
}

// Control and non-ASCII bytes as \xNN, so the log line is one line whatever the text holds.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text.substr(0, 300)) {
    const auto u = static_cast<unsigned char>(c);
    // Quote and backslash are escaped too, so the quoted host in the log has one reading. A line
    // feed (0x0A) gives digits 0 and 10, written \x0A.
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool IsAcceptable(std::string_view host) { return IsIpLiteral(host) || IsHostName(host); }

bool CheckOrLog(std::string_view host, std::string_view what) {
  if (IsAcceptable(host)) return true;
  engine::Debug::LogWarning(std::string(what) + ": refused host \"" + Printable(host) + "\"");
  return false;
}

std::string ServicePageAddress(std::string_view host) {
  if (!IsAcceptable(host)) return {};
  // Host names cannot hold a colon, so one means IPv6. Its brackets keep the address's colons
  // apart from the port's.
  const bool ipv6 = host.find(':') != std::string_view::npos;
  std::string address(GuidedFlowTexts::kServicePagePrefix);
  address += ipv6 ? "[" + std::string(host) + "]" : std::string(host);
  address += GuidedFlowTexts::kServicePageSuffix;
  return address;
}

}  // namespace appweave::ui::ServiceHostText
