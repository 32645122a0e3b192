/*
 * Checks the conversion between numbers and text in both directions. Formatting takes a format
 * letter with an optional digit count, and an empty format asks for the shortest text that still
 * reads back to the same value. Parsing reports success through its return value and writes the
 * number to an output argument. The last test repeats both directions while the process uses a
 * decimal comma.
 */
#include "platform/engine/math/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/math/Vector3.h"
#include "tests/platform/engine/math/DecimalCommaLocale.h"

namespace engine {
namespace {

TEST(NumberTextTest, FormatsLikeTheEngine) {
  struct Case {
    float value;
    const char* format;
    const char* expected;
  };
  // Ties round away from zero, so 0.125 gives 0.13, but the float's exact value decides: 9.995f is
  // stored slightly below 9.995 and gives 9.99. A result that rounds to zero drops its minus sign.
  // E2 writes a three-digit exponent, whereas the shortest form writes two.
  const std::vector<Case> cases = {
      {1.5f, "F2", "1.50"},        {1.5f, "f3", "1.500"},        {2.0f, "F0", "2"},
      {0.125f, "F2", "0.13"},      {-0.125f, "F2", "-0.13"},     {0.999f, "F2", "1.00"},
      {-0.004f, "F2", "0.00"},     {9.995f, "F2", "9.99"},       {99.5f, "F0", "100"},
      {1234567.0f, "N2", "1,234,567.00"}, {-1234.5f, "N1", "-1,234.5"}, {12.0f, "N0", "12"},
      {1500.0f, "E2", "1.50E+003"}, {0.1f, "", "0.1"},           {1e20f, "", "1E+20"},
      {1e-7f, "", "1E-07"},        {123456.0f, "G", "123456"},   {100000000.0f, "", "100000000"},
      {3.14159f, "G3", "3.14"},     {0.0f, "F2", "0.00"},        {-0.0f, "F1", "0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.value, c.format), c.expected) << c.value << " with " << c.format;
  }
  EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN(), "F2"), "NaN");
  EXPECT_EQ(FormatFloat(-std::numeric_limits<float>::infinity()), "-Infinity");
  EXPECT_EQ(FormatDouble(0.1, ""), "0.1");
  EXPECT_EQ(FormatDouble(1e-320, "F2"), "0.00");
  EXPECT_EQ(FormatInt(42, "D5"), "00042");
  // The 5 counts digits, not characters, so the minus sign comes on top.
  EXPECT_EQ(FormatInt(-42, "D5"), "-00042");
  EXPECT_EQ(FormatInt(7, ""), "7");
}

TEST(NumberTextTest, ShortestTextReadsBackExactly) {
  // Includes the largest float and the smallest denormal. 16777217 is 2^24 + 1, which a float
  // can't hold, so the value tested is really 16777216.
  for (float v : {0.1f, 1.0f / 3.0f, 123.456f, -7.25e-12f, 3.4028235e38f, 1.401298e-45f, 16777217.0f}) {
    float back = 0.0f;
    ASSERT_TRUE(ParseFloat(FormatFloat(v), back)) << FormatFloat(v);
    EXPECT_EQ(back, v);
  }
}

TEST(NumberTextTest, ParsingAcceptsWholeNumbersOnly) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  // Overflow and underflow are not errors: 1e40 parses as infinity and 1e-50 as 0. Outer spaces
  // are allowed, inner ones are not.
  const std::vector<Case> cases = {
      {"1.5", true, 1.5f},      {" -2.25 ", true, -2.25f}, {"+3", true, 3.0f},   {".5", true, 0.5f},
      {"1e3", true, 1000.0f},   {"1E-2", true, 0.01f},     {"1e40", true, std::numeric_limits<float>::infinity()},
      {"1e-50", true, 0.0f},    {"Infinity", true, std::numeric_limits<float>::infinity()},
      {"-Infinity", true, -std::numeric_limits<float>::infinity()},
      {"", false, 0},           {"1,5", false, 0},         {"1.5x", false, 0},   {"--1", false, 0},
      {"+-1", false, 0},        {"0x10", false, 0},        {"inf", false, 0},    {"1e", false, 0},
      {".", false, 0},          {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    // A marker value that no row expects, so a failed parse that writes to its output shows up.
    float out = 42.0f;
    EXPECT_EQ(ParseFloat(c.text, out), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(out, c.value) << c.text;
    } else {
      EXPECT_EQ(out, 42.0f) << "output changed for " << c.text;
    }
  }
  float nan = 0.0f;
  EXPECT_TRUE(ParseFloat("NaN", nan));
  // NaN is unequal to itself, so EXPECT_EQ can't check it.
  EXPECT_TRUE(std::isnan(nan));

  int i = 0;
  EXPECT_TRUE(ParseInt("-17", i));
  EXPECT_EQ(i, -17);
  // One more than the largest int: integer parsing rejects overflow instead of saturating.
  EXPECT_FALSE(ParseInt("2147483648", i));
  EXPECT_FALSE(ParseInt("1.0", i));
  EXPECT_FALSE(ParseInt("", i));
  double d = 0.0;
  EXPECT_TRUE(ParseDouble("0.1", d));
  EXPECT_EQ(d, 0.1);
}

TEST(NumberTextTest, IgnoresTheProcessLocale) {
  // A locale with a decimal comma must not change the text; skip when none is installed.
  if (test_support::SetDecimalCommaLocale() == nullptr) GTEST_SKIP() << "no decimal-comma locale installed";
  // The locale belongs to the whole process, so results are only collected here and checked once
  // it is back to "C".
  const std::string text = Vector3{1.5f, -2.25f, 3}.ToString();
  float parsed = 0.0f;
  const bool ok = ParseFloat("1.5", parsed);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, "(1.50, -2.25, 3.00)");
  EXPECT_TRUE(ok);
  EXPECT_EQ(parsed, 1.5f);
}

}  // namespace
}  // namespace engine
