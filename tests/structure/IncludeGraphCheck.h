#pragma once
// Checks the source folders' #include lines against the dependency graph their CMake targets
// declare (written at configure time by cmake/TargetGraph.cmake): a folder may include its own
// files and those of the folders whose targets its targets reach through their declared links.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace appweave::test_support {

struct TargetNode {
  std::string folder;             // relative to the source root, e.g. "app/foundation"
  std::vector<std::string> deps;  // project targets it links directly
};

// Target name -> node.
using TargetGraph = std::map<std::string, TargetNode>;

// Reads the graph file's lines "<target>\t<folder>\t<dep>,<dep>...". Throws std::runtime_error
// on a malformed line.
TargetGraph ParseTargetGraph(const std::string& text);

// Every dependency cycle, each as "a -> b -> a"; empty when the graph is a DAG.
std::vector<std::string> FindCycles(const TargetGraph& graph);

// One include that the including folder's targets do not declare, as "file:line: message".
std::vector<std::string> CheckIncludes(const TargetGraph& graph, const std::filesystem::path& root);

}  // namespace appweave::test_support
