// No routine of the studio writes a lambda inside a co_yield, co_await or co_return: GCC 12 frees
// such a temporary twice (see CoroutineLambdaCheck.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/structure/CoroutineLambdaCheck.h"

namespace appweave::test_support {
namespace {

// Runs the finder on small sources held in memory and compares its complete output, so an extra
// hit fails a case just as a missing one does.
TEST(CoroutineLambdas, TheCheckFindsLambdasInSuspensionsOnly) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"a capturing lambda argument of a yielded routine",
       "void f() {\n  co_yield Run(list,\n    [state](bool ok) { state->Ok = ok; }, 3);\n}\n",
       {"2: co_yield Run(list, [state](bool ok) { state->Ok = ok; }, 3)"}},
      {"a lambda awaited with a return type", "co_await Wait([] () -> bool { return true; });",
       {"1: co_await Wait([] () -> bool { return true; })"}},
      {"a lambda after the statement ends", "co_yield nullptr; auto f = [x] { return x; };", {}},
      {"a named callback", "const std::function<void()> done = [s] { s->Done(); };\nco_yield Run(done);", {}},
      {"an index and an attribute", "co_yield items[i]; co_return [[maybe_unused]] value;", {}},
      {"mentions in comments and texts",
       "// co_yield Run([s] { });\n/* co_await [x]{} */ Log(\"co_yield [a] { }\"); co_yield nullptr;", {}},
      {"a digit separator before a lambda outside", "int n = 1'000; co_yield n; auto g = [] {};", {}},
  };
  for (const Case& c : cases) {
    // The cases share one assertion, so the trace is what tells which of them failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindLambdasInSuspensions(c.source), c.found);
  }
}

// Hits are joined into one string and compared with an empty one, so a failure prints every path,
// line and statement at once.
TEST(CoroutineLambdas, NoSourceFileWritesALambdaInsideASuspension) {
  std::string report;
  for (const std::string& hit :
       FindLambdasInSuspensions(PROJECT_SOURCE_ROOT, {"app", "platform", "player", "clipwright", "tools"})) {
    report += hit + "\n";
  }
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace appweave::test_support
