// The readers of the web account's own inputs: a token's lifetime and the account page's callback
// text.
#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <string>

#include "app/web/CallbackQuery.h"
#include "app/web/WebRecords.h"

namespace appweave {
namespace {

// The current time is passed to the reader, so the results do not depend on the clock: an expiry
// of 1700000029 leaves 29 seconds.
constexpr std::int64_t kNow = 1'700'000'000;

std::string Base64Url(const std::string& bytes) {
  // The length libsodium reports includes the terminating zero, which the resize below cuts off
  // again.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Only the middle of the three parts varies between the cases; the outer two are fixed filler.
std::string Token(const std::string& claims) { return "eyJhbGciOiJub25lIn0." + Base64Url(claims) + ".sig"; }

TEST(SessionTokensTest, SecondsLeftComeFromTheExpiryClaimAndBadTokensGiveZero) {
  // The result is never negative: an expiry 1000 seconds in the past gives 0, the same as a token
  // that cannot be read.
  struct Case {
    const char* name;
    std::string token;
    float seconds;
  } cases[] = {
      {"29 s left", Token("{\"exp\":1700000029}"), 29.0f},
      {"31 s left, other claims around", Token("{\"sub\":\"ada\",\"exp\":1700000031,\"x\":[1]}"), 31.0f},
      // Claims whose base64url leaves 2 and 3 characters over a multiple of 4 (padding restored).
      {"padding two", Token("{\"exp\":1700000100 }"), 100.0f},
      {"padding one", Token("{\"exp\":1700000100  }"), 100.0f},
      {"expired", Token("{\"exp\":1699999000}"), 0.0f},
      {"expiry as a whole float", Token("{\"exp\":1700000010.0}"), 10.0f},
      {"far future", Token("{\"exp\":9000000000000000}"), 9000000000000000.0f - 1700000000.0f},
      {"no expiry", Token("{\"sub\":\"ada\"}"), 0.0f},
      {"expiry as text", Token("{\"exp\":\"1700000100\"}"), 0.0f},
      {"claims not JSON", Token("not json at all"), 0.0f},
      {"claims not an object", Token("[1700000100]"), 0.0f},
      {"middle part not base64url", "a.b*c.d", 0.0f},
      {"one character over", "a.bcdef.d", 0.0f},
      {"two parts", "a." + Base64Url("{\"exp\":1700000100}"), 0.0f},
      {"four parts", Token("{\"exp\":1700000100}") + ".x", 0.0f},
      {"empty", "", 0.0f},
  };
  for (const Case& c : cases) {
    // The comparison allows a few float steps. Near 9e15 one step is 2^29 seconds, so the
    // far-future case cannot be exact to the second.
    EXPECT_FLOAT_EQ(SessionTokens::GetTokenSecondsLeft(c.token, kNow), c.seconds) << c.name;
  }
  // Guards the two padding cases above: their claims are 19 and 20 bytes long, which leaves 1 and
  // 2 bytes over a multiple of 3. If the text were edited, the cases could stop testing padding
  // unnoticed.
  EXPECT_EQ(Base64Url("{\"exp\":1700000100 }").size() % 4, 2u);
  EXPECT_EQ(Base64Url("{\"exp\":1700000100  }").size() % 4, 3u);
}

TEST(CallbackQueryTest, PairsAreReadInOrderWithEscapesDecoded) {
  // Six pairs give three entries: the second state replaces the first, flag has no equals sign,
  // and "=x" has no name. The line break at the end is not part of the last value.
  const auto values = ParseCallbackQuery(
      "studio://callback?state=ab12&tokens=%7B%22access_token%22%3A%22a%22%7D&state=cd34&flag&=x&empty=\n");
  EXPECT_EQ(values.size(), 3u);
  EXPECT_EQ(values.at("state"), "cd34");  // the later pair wins
  EXPECT_EQ(values.at("tokens"), "{\"access_token\":\"a\"}");
  EXPECT_EQ(values.at("empty"), "");
  EXPECT_EQ(values.count("flag"), 0u);

  // An escape that is cut short or has a wrong digit stays as it is written, and a plus sign is
  // not turned into a space. Decoding yields raw bytes, so "%fA" is the single byte 0xFA although
  // that is not valid UTF-8 by itself.
  struct Case {
    const char* text;
    const char* decoded;
  } escapes[] = {{"a%20b", "a b"}, {"100%", "100%"}, {"%zz", "%zz"}, {"%4", "%4"}, {"%41%42", "AB"}, {"+", "+"},
                 // Browsers write the hex digits in either case, and an escape may end the text.
                 {"%7b%22a%22%3a1%7d", "{\"a\":1}"}, {"%7B%7d", "{}"}, {"%fA", "\xFA"}, {"%af", "\xAF"},
                 {"x%2f", "x/"}, {"%g1", "%g1"}, {"%1G", "%1G"}};
  for (const Case& c : escapes) EXPECT_EQ(DecodePercentEscapes(c.text), c.decoded) << c.text;
  EXPECT_TRUE(ParseCallbackQuery("").empty());
  EXPECT_TRUE(ParseCallbackQuery("?&&").empty());
}

}  // namespace
}  // namespace appweave
