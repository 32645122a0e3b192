// SessionTokens' lifetime reading: the expiry claim of a JSON web token.
#include <sodium.h>

#include <chrono>
#include <vector>

#include "app/web/WebRecords.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave {

namespace {

// The bytes of a base64url text whose padding was left off; none when it is not base64url.
std::optional<std::string> DecodeBase64Url(std::string_view text) {
  std::string padded(text);
  switch (padded.size() % 4) {
    case 0: break;
    case 2: padded += "=="; break;
    case 3: padded += "="; break;
    default: return std::nullopt;
  }
  std::string bytes(padded.size() / 4 * 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), padded.data(), padded.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_URLSAFE) != 0 ||
      end != padded.data() + padded.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace

float SessionTokens::GetTokenSecondsLeft(std::string_view token, std::int64_t nowUnixSeconds) {
  const auto first = token.find('.');
  if (token.empty() || first == std::string_view::npos) return 0.0f;
  const auto second = token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return 0.0f;
  const std::optional<std::string> claimsText = DecodeBase64Url(token.substr(first + 1, second - first - 1));
  if (!claimsText) return 0.0f;
  JwtClaims claims;
  try {
    engine::JsonUtility::FromJsonOverwrite(*claimsText, claims);
  } catch (const std::exception&) {
    return 0.0f;  // not JSON: its message would quote the token, so nothing is logged
  }
  if (!claims.Expiry || *claims.Expiry <= nowUnixSeconds) return 0.0f;
  return static_cast<float>(*claims.Expiry - nowUnixSeconds);
}

float SessionTokens::GetTokenSecondsLeft(std::string_view token) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return GetTokenSecondsLeft(token, now.count());
}

std::pair<float, float> SessionTokens::GetSecondsLeft() const {
  return {GetTokenSecondsLeft(AccessToken), GetTokenSecondsLeft(RefreshToken)};
}

}  // namespace appweave
