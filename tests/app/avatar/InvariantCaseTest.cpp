/*
 * Checks case mapping, malformed UTF-8 handling and letter categories of InvariantCase. Whole
 * strings go through ToLower and ToUpper, while DecodeAt and DecodeBefore are tested at single
 * byte offsets. The first test changes the process-wide C locale and puts it back before its table
 * of cases runs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/avatar/InvariantCase.h"

namespace appweave {
namespace {

TEST(InvariantCaseTest, MapsByUnicodeRulesNotByLocale) {
  // A Turkish locale would lower 'I' to dotless 'ı'; the invariant rules never do.
  const char* before = std::setlocale(LC_ALL, nullptr);
  // Copied into a string because the next setlocale call may overwrite the buffer that the
  // returned pointer refers to.
  const std::string saved = before != nullptr ? before : "C";
  // Where this locale is not installed the call returns null and leaves the current one active;
  // the expectations hold either way.
  std::setlocale(LC_ALL, "tr_TR.UTF-8");
  EXPECT_EQ(InvariantCase::ToLower("LEFTARM"), "leftarm");
  EXPECT_EQ(InvariantCase::ToUpper("index"), "INDEX");
  std::setlocale(LC_ALL, saved.c_str());

  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"Hips", "hips", "HIPS"},
      {"ÄrmelŒ", "ärmelœ", "ÄRMELŒ"},
      {"Straße", "straße", "STRAßE"},  // simple mapping: no "SS"
      {"ΣΩμα", "σωμα", "ΣΩΜΑ"},
      {"İ", "i", "İ"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InvariantCase::ToLower(c.in), c.lower) << c.in;
    EXPECT_EQ(InvariantCase::ToUpper(c.in), c.upper) << c.in;
  }
}

TEST(InvariantCaseTest, MalformedBytesPassThroughUnchanged) {
  // Lone continuation byte, truncated sequence, overlong '/', encoded surrogate, past U+10FFFF.
  const std::string text =
      std::string("A\x80") + "B\xC3" + "C\xC0\xAF" + "\xED\xA0\x80" + "\xF4\x90\x80\x80" + "Ä";
  // The literals are split because a hex escape takes in following hex digits: "\x80B" would be
  // one escape.
  const std::string expected =
      std::string("a\x80") + "b\xC3" + "c\xC0\xAF" + "\xED\xA0\x80" + "\xF4\x90\x80\x80" + "ä";
  EXPECT_EQ(InvariantCase::ToLower(text), expected);

  const InvariantCase::Decoded bad = InvariantCase::DecodeAt("\xC3", 0);
  EXPECT_FALSE(bad.valid);
  EXPECT_EQ(bad.length, 1u);
  const std::string mixed = "x\xE2\x82\xAC";  // "x€"
  const InvariantCase::Decoded last = InvariantCase::DecodeBefore(mixed, mixed.size());
  EXPECT_TRUE(last.valid);
  EXPECT_EQ(last.codePoint, U'€');
  EXPECT_EQ(last.length, 3u);
  // End offset 3 leaves out the final 0xAC, so only one byte is stepped over.
  const InvariantCase::Decoded cut = InvariantCase::DecodeBefore(mixed, 3);  // "x\xE2\x82"
  EXPECT_FALSE(cut.valid);
  EXPECT_EQ(cut.length, 1u);
}

TEST(InvariantCaseTest, LetterCategories) {
  EXPECT_TRUE(InvariantCase::IsUpper(U'Ä'));
  EXPECT_TRUE(InvariantCase::IsLower(U'ß'));
  EXPECT_TRUE(InvariantCase::IsLetter(U'字'));
  EXPECT_FALSE(InvariantCase::IsUpper(U'字'));
  EXPECT_FALSE(InvariantCase::IsLower(U'字'));
  EXPECT_FALSE(InvariantCase::IsLetter(U'_'));
  EXPECT_FALSE(InvariantCase::IsLetter(U'7'));
}

}  // namespace
}  // namespace appweave
