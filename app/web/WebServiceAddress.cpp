/*
 * Resolves the two web base addresses afresh at each request from one function-local state that
 * also keeps the last refused text. Configure stores its texts unchecked; the check runs when a
 * base is asked for, in Choose, which both getters share and which answers with an empty string
 * when no base can be used.
 */
#include "app/web/WebServiceAddress.h"

#include <cstdlib>

#include "app/web/WebProtocol.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/PlayerPrefs.h"

namespace appweave::WebServiceAddress {

namespace {

namespace protocol = web_protocol;

struct Configured {
  std::string ApiBase;
  std::string AccountPageBase;
  std::string ExtraCaFile;
  std::string LastRefused;
};

Configured& State() {
  static Configured state;
  return state;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (!StartsWith(host, "127.")) return false;
  int dots = 0;
  for (const char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

// The first usable of the configured text, the variable and the preference; empty when none.
std::string Choose(const std::string& configured, std::string_view variable, std::string_view preference) {
  std::string text = configured;
  if (text.empty()) {
    const std::string name(variable);
    if (const char* value = std::getenv(name.c_str())) text = value;
  }
  if (text.empty()) text = engine::PlayerPrefs::GetString(preference);
  if (text.empty()) return std::string();
  // The first non-empty source decides: if it is refused the result is empty, and the later
  // sources are not tried.
  if (!IsUsableBase(text)) {
    Configured& state = State();
    if (state.LastRefused != text) {
      state.LastRefused = text;
      engine::Debug::LogError(std::string(protocol::text::kBaseRefused) + text);
    }
    return std::string();
  }
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

void Configure(std::string apiBase, std::string accountPageBase, std::string extraCaFile) {
  Configured& state = State();
  state.ApiBase = std::move(apiBase);
  state.AccountPageBase = std::move(accountPageBase);
  state.ExtraCaFile = std::move(extraCaFile);
}

std::string ApiBaseUrl() {
  return Choose(State().ApiBase, protocol::kApiBaseVariable, protocol::kApiBasePreference);
}

std::string AccountPageBaseUrl() {
  return Choose(State().AccountPageBase, protocol::kAccountPageVariable, protocol::kAccountPagePreference);
}

const std::string& ExtraCaFile() { return State().ExtraCaFile; }

bool IsUsableBase(std::string_view text) {
  bool secure = false;
  if (StartsWith(text, "https://")) {
    secure = true;
    text.remove_prefix(8);
  } else if (StartsWith(text, "http://")) {
    text.remove_prefix(7);
  } else {
    return false;
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '@' || c == '?' || c == '#' || c == '\\') return false;
  }
  const std::string_view authority = text.substr(0, text.find('/'));
  std::string_view host = authority;
  // An IPv6 host has colons of its own, so the port is looked for after the bracket: "[::1]:8080"
  // gives "[::1]".
  if (StartsWith(host, "[")) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return false;
  return secure || IsLoopbackHost(host);
}

}  // namespace appweave::WebServiceAddress
