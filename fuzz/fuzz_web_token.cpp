// Entry point for the web session's token reader: the input is one token text given to
// SessionTokens::GetTokenSecondsLeft at a fixed now. The result is 0 or the whole number of
// seconds the token's exp claim lies ahead (never negative, never NaN), the same at every call.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "app/web/WebRecords.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  constexpr std::int64_t kNow = 1'700'000'000;
  const float left = appweave::SessionTokens::GetTokenSecondsLeft(token, kNow);
  Require(std::isfinite(left) && left >= 0.0f, "seconds left are negative or not a number");
  Require(left == std::floor(left), "seconds left are not whole");
  Require(appweave::SessionTokens::GetTokenSecondsLeft(token, kNow) == left, "the same token gave two answers");
  Require(appweave::SessionTokens::GetTokenSecondsLeft(token, kNow + 1) <= left, "a later time left more seconds");
  return 0;
}
