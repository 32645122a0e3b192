#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/avatar/NameUtil.h"

namespace appweave {
namespace {

using ::testing::ElementsAreArray;

TEST(NameUtilTest, MakeUniqueNamesSharesOneCounter) {
  struct Case {
    std::vector<std::string> names;
    const char* reserved;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"A", "A", "A"}, "", {"A", "A1", "A2"}},
      {{"A", "A", "B", "B"}, "", {"A", "A1", "B", "B2"}},
      // The reserved name is renamed even when it occurs once.
      {{"Model", "Hips"}, "Model", {"Model1", "Hips"}},
      // A generated name that an original takes later is renamed again.
      {{"A", "A", "A1"}, "", {"A", "A1", "A12"}},
      // The placeholder becomes the generated prefix with a counter.
      {{"Unnamed", "Unnamed", "Node1"}, "", {"Node1", "Node2", "Node13"}},
      // A candidate equal to the reserved name is skipped.
      {{"A", "A"}, "A1", {"A", "A2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = c.names;
    NameUtil::MakeUniqueNames(names, c.reserved);
    EXPECT_THAT(names, ElementsAreArray(c.expected));
  }
}

TEST(NameUtilTest, NamesThatOnlyDifferInWhatSanitisingRemovesStayDistinct) {
  // Made unique before sanitising, "ns:Hips" and "Hips" would both end up "Hips".
  std::vector<std::string> names = {"ns:Hips", "Hips", "a/b", "a|b", "Left Arm"};
  NameUtil::MakeUniqueNames(names, "");
  EXPECT_THAT(names, ElementsAreArray({"Hips", "Hips1", "a_b", "a_b2", "Left-Arm"}));
}

TEST(NameUtilTest, SanitizeNameKeepsThePartAfterTheLastColon) {
  EXPECT_EQ(NameUtil::SanitizeName("a:b:Hips"), "Hips");
  EXPECT_EQ(NameUtil::SanitizeName("Hips"), "Hips");
  EXPECT_EQ(NameUtil::SanitizeName("ns:"), "");
  EXPECT_EQ(NameUtil::SanitizeName(R"(x/y\z|"w"*)"), "x_y_z__w__");
  EXPECT_EQ(NameUtil::SanitizeName("Left Arm"), "Left Arm");  // spaces go in MakeUniqueNames
}

}  // namespace
}  // namespace appweave
