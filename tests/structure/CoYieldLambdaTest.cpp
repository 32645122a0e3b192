// No lambda inside a co_yield or co_await expression anywhere in the source tree (GCC 12 destroys
// such a temporary twice), and the finder itself on planted texts.

#include <gtest/gtest.h>

#include "tests/structure/CoYieldLambdaCheck.h"

namespace appweave::test_support {
namespace {

// Each planted line ends in its own \n and carries its number at the right, so the expected values
// can be read off directly; a line added in the middle shifts the numbers after it.
TEST(CoYieldLambda, PlantedLambdasAreFoundAndLookAlikesAreNot) {
  const char* text =
      "engine::IEnumerator R(std::shared_ptr<int> p) {\n"                          // 1
      "  co_yield Run([p](bool ok) { *p = ok; });\n"                               // 2
      "  const std::function<void(bool)> named = [p](bool ok) { *p = ok; };\n"     // 3
      "  co_yield Run(named);\n"                                                   // 4
      "  co_yield steps[i](x);\n"                                                  // 5
      "  // co_yield Run([p] { });\n"                                              // 6
      "  co_yield Say(\"[p] { }\");\n"                                             // 7
      "  co_yield Wrap(Inner(1,\n"                                                 // 8
      "                 [&] { return true; }));\n"                                 // 9
      "  co_await Later([=]() mutable { });\n"                                     // 10
      "  auto later = [p] { co_yield_value(p); };\n"                               // 11
      "}\n";
  EXPECT_EQ(FindLambdasInYields(text), (std::vector<int>{2, 9, 10}));
}

TEST(CoYieldLambda, TheSourceTreeHasNone) {
  // The list includes tests, so this file is scanned too; its planted lambdas stay out of the
  // result because they sit in string literals, which are blanked first.
  const std::vector<std::string> found =
      CheckLambdasInYields(PROJECT_SOURCE_ROOT, {"app", "platform", "player", "tools", "bench", "tests"});
  std::string joined;
  for (const std::string& place : found) joined += place + "\n";
  EXPECT_EQ(joined, "");
}

}  // namespace
}  // namespace appweave::test_support
