#include "app/web/NamedPattern.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

TEST(NamedPatternTest, NamedGroupsThatTookPartAreReadByName) {
  const NamedPattern pattern(R"(
      ^ (?<key> [a-z]+ ) \s* = \s* (?<value> \d+ ) (?: \s* \# \s* (?<note> .* ) )? $  # one setting
      )",
                             {.IgnoreCase = true, .MultiLine = true, .ExplicitCapture = true,
                              .IgnorePatternWhitespace = true});
  const auto match = pattern.Match("first line\nWidth = 1440\n");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(*match, (std::map<std::string, std::string>{{"key", "Width"}, {"value", "1440"}}));
  const auto noted = pattern.Match("height=1080 # pixels");
  ASSERT_TRUE(noted.has_value());
  EXPECT_EQ(noted->at("note"), "pixels");
  EXPECT_EQ(pattern.Match("width = wide"), std::nullopt);
  // Bytes that are not UTF-8 are no match, not a failure.
  EXPECT_EQ(pattern.Match(std::string("\xff\xfe = 1")), std::nullopt);

  // Without the options the pattern's case, spaces and line anchors count.
  const NamedPattern strict("^(?<a>x)(y)$", {});
  EXPECT_EQ(strict.Match("X\ny"), std::nullopt);
  EXPECT_EQ(strict.Match("xy")->size(), 1u);
}

TEST(NamedPatternTest, ARunawayMatchStopsAtItsLimitAndABadPatternIsRefused) {
  // Nested repeats against a text that almost matches (its y is there, after a z): exponential
  // without the limits.
  const NamedPattern runaway("^(?<a>(x+x+)+)y$", {});
  EXPECT_THROW(runaway.Match(std::string(40, 'x') + "zy"), InvalidDataError);
  EXPECT_EQ(runaway.Match("xxy")->at("a"), "xx");
  EXPECT_THROW(NamedPattern("(?<a>unclosed", {}), std::invalid_argument);
}

}  // namespace
}  // namespace appweave
