// The building order made real: every source folder includes only what its CMake targets declare,
// and no two targets depend on each other.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tests/structure/IncludeGraphCheck.h"

namespace appweave::test_support {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string. For the graph file that parses to an
// empty graph, which the ASSERT on its targets then catches.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Comparing the joined text with "" makes a failure print every problem, where a test for
// emptiness would show none.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(IncludeGraph, SourceTreeIncludesOnlyDeclaredTargetsAndHasNoCycles) {
  const fs::path root = PROJECT_SOURCE_ROOT;
  const TargetGraph graph = ParseTargetGraph(ReadAll(PROJECT_TARGET_GRAPH));
  // The graph must hold the folders the check is about, or the check proves nothing.
  ASSERT_TRUE(graph.count("engine_math") && graph.count("engine_base") && graph.count("engine_core") &&
              graph.count("engine_input") && graph.count("engine_runtime") &&
              graph.count("appweave_foundation") && graph.count("clipwright_pipeline"));

  // Cycles are checked apart from includes because the include check accepts any reachable target:
  // two targets linking each other would permit includes both ways.
  EXPECT_EQ(JoinLines(FindCycles(graph)), "");
  EXPECT_EQ(JoinLines(CheckIncludes(graph, root)), "");
}

// A planted back-edge and a planted cycle in a small tree of our own.
class PlantedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time in separate folders; one left
    // under a reused id is removed first.
    root_ = fs::path(::testing::TempDir()) / ("include_graph_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Write("lib/low/Low.h", "#pragma once\n");
    Write("lib/high/High.h", "#pragma once\n#include \"lib/low/Low.h\"\n");
    // lib/high/detail is no target folder, so this file belongs to lib/high, and its "../High.h"
    // resolves to the same folder.
    Write("lib/high/detail/Helper.h", "#pragma once\n#include \"../High.h\"\n");
    // Covers the includes that must be passed over: an angle-bracket header, and a quoted one with
    // no file beside it and no known top folder.
    Write("lib/low/Low.cpp", "#include \"lib/low/Low.h\"\n#include <vector>\n#include \"zlib.h\"\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces an existing file, so a test can plant its fault over what SetUp wrote.
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }

  // Only high links low, so an include from lib/low into lib/high is undeclared.
  static TargetGraph Graph() {
    return ParseTargetGraph(
        "low\tlib/low\t\n"
        "high\tlib/high\tlow\n");
  }

  fs::path root_;
};

TEST_F(PlantedTree, CleanTreePasses) {
  EXPECT_EQ(JoinLines(CheckIncludes(Graph(), root_)), "");
  EXPECT_TRUE(FindCycles(Graph()).empty());
}

TEST_F(PlantedTree, BackEdgeIsReportedWithFileAndLine) {
  Write("lib/low/Low.cpp", "#include \"lib/low/Low.h\"\n\n#include \"lib/high/High.h\"\n");
  const auto problems = CheckIncludes(Graph(), root_);
  // Exactly one problem: Low.cpp's include of its own header must not be reported.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("lib/low/Low.cpp:3: includes \"lib/high/High.h\" of lib/high (high)", 0),
            0u)
      << problems[0];
}

TEST_F(PlantedTree, RelativeIncludeIntoAnotherFolderIsCheckedToo) {
  // The path starts with "..", not with a top folder, so it is caught only by being resolved
  // beside the including file.
  Write("lib/low/Sneaky.h", "#pragma once\n#include \"../high/High.h\"\n");
  const auto problems = CheckIncludes(Graph(), root_);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rfind("lib/low/Sneaky.h:2:", 0), 0u) << problems[0];
}

TEST_F(PlantedTree, MutualDependencyIsACycle) {
  // top leads into the cycle without being part of it. The walk starts at high, the first name in
  // order, and has finished with it before reaching top, so the cycle is reported once.
  const auto cycles = FindCycles(ParseTargetGraph(
      "low\tlib/low\thigh\n"
      "high\tlib/high\tlow\n"
      "top\tlib/top\thigh\n"));
  ASSERT_EQ(cycles.size(), 1u);
  EXPECT_EQ(cycles[0], "high -> low -> high");
}

TEST(IncludeGraph, MalformedGraphLineIsRefused) {
  // A lone name has one field, and a line needs at least a target and a folder.
  EXPECT_THROW(ParseTargetGraph("only-a-name\n"), std::runtime_error);
}

}  // namespace
}  // namespace appweave::test_support
