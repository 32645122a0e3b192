/*
 * Parses the target graph into a map, looks for dependency cycles in it, and holds the #include
 * lines found on disk against it. CheckIncludes gives each file to the deepest target folder
 * containing it, resolves each quoted include to a root-relative path, and finds that path's owner
 * the same way. An include passes when the owner is the file's own folder or when one of the
 * owner's targets can be reached from the file's folder through declared links. Problems are
 * returned as text, while a malformed graph line throws. No state is kept between calls apart from
 * a constant pattern.
 */
#include "tests/structure/IncludeGraphCheck.h"

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace appweave::test_support {

namespace fs = std::filesystem;

namespace {

// Keeps empty parts between separators but yields none after a trailing one: "low\tlib/low\t"
// gives two parts, and an empty text gives none. ParseTargetGraph relies on this for targets
// without dependencies.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The slash test keeps a folder from claiming a neighbour with the same beginning:
// "lib/lowest/A.h" is not under "lib/low". The size test comes first so that the index is in
// range; a path equal to the folder is not under it.
bool IsUnder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// The target folder owning a root-relative path: the longest folder that contains it.
std::string OwnerFolder(const std::set<std::string>& folders, const std::string& path) {
  std::string best;
  for (const auto& folder : folders) {
    // With folders "lib" and "lib/high", "lib/high/High.h" goes to "lib/high". The result stays
    // empty when no folder contains the path.
    if (IsUnder(path, folder) && folder.size() > best.size()) best = folder;
  }
  return best;
}

bool IsSourceFile(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

}  // namespace

TargetGraph ParseTargetGraph(const std::string& text) {
  TargetGraph graph;
  int lineNumber = 0;
  for (const auto& line : Split(text, '\n')) {
    // Counted before blank lines are skipped, so the number in the error matches the graph file.
    ++lineNumber;
    if (line.empty()) continue;
    const auto fields = Split(line, '\t');
    // Two fields are valid: a line with no dependencies ends in a tab, and Split drops the empty
    // last part.
    if (fields.size() < 2 || fields.size() > 3 || fields[0].empty()) {
      throw std::runtime_error("target graph line " + std::to_string(lineNumber) +
                               " is not <target>\\t<folder>\\t<deps>");
    }
    TargetNode node;
    node.folder = fields[1];
    if (fields.size() == 3) {
      for (const auto& dep : Split(fields[2], ',')) {
        if (!dep.empty()) node.deps.push_back(dep);
      }
    }
    // A target named on two lines keeps the later line's node.
    graph[fields[0]] = std::move(node);
  }
  return graph;
}

// A depth-first walk that reports one cycle for each link leading back to a target still on the
// current path. Targets are started in name order, so the result is the same on every run.
std::vector<std::string> FindCycles(const TargetGraph& graph) {
  enum class Mark { None, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::vector<std::string> cycles;
  std::function<void(const std::string&)> visit = [&](const std::string& target) {
    marks[target] = Mark::OnPath;
    path.push_back(target);
    // A dependency with no line of its own in the graph counts as a target without links.
    const auto it = graph.find(target);
    if (it != graph.end()) {
      for (const auto& dep : it->second.deps) {
        // The dependency is on the current path, so the stretch from it to the path's end closes a
        // loop: path "high", "low" with a link back to "high" gives "high -> low -> high".
        if (marks[dep] == Mark::OnPath) {
          std::string cycle;
          bool in = false;
          for (const auto& step : path) {
            if (step == dep) in = true;
            if (in) cycle += step + " -> ";
          }
          cycles.push_back(cycle + dep);
        } else if (marks[dep] == Mark::None) {
          visit(dep);
        }
      }
    }
    path.pop_back();
    // Done targets are not entered again, so a cycle already reported is not repeated when another
    // target leads to it.
    marks[target] = Mark::Done;
  };
  for (const auto& [target, node] : graph) {
    if (marks[target] == Mark::None) visit(target);
  }
  return cycles;
}

std::vector<std::string> CheckIncludes(const TargetGraph& graph, const fs::path& root) {
  std::set<std::string> folders;
  std::map<std::string, std::vector<std::string>> targetsOfFolder;
  std::set<std::string> topFolders;
  for (const auto& [target, node] : graph) {
    folders.insert(node.folder);
    targetsOfFolder[node.folder].push_back(target);
    // Without a slash, find returns npos and substr keeps the whole name; "lib/low" gives "lib".
    topFolders.insert(node.folder.substr(0, node.folder.find('/')));
  }

  // Targets reachable from a folder's own targets, themselves included.
  auto reachable = [&](const std::string& folder) {
    std::set<std::string> seen;
    // A copy, because the loop consumes the stack while the folder's own list is needed again for
    // later checks and messages.
    std::vector<std::string> stack = targetsOfFolder[folder];
    while (!stack.empty()) {
      const std::string target = stack.back();
      stack.pop_back();
      // Skipping targets already seen also ends the walk when the graph has a cycle.
      if (!seen.insert(target).second) continue;
      const auto it = graph.find(target);
      if (it != graph.end()) stack.insert(stack.end(), it->second.deps.begin(), it->second.deps.end());
    }
    return seen;
  };

  // Matches only includes in quotes, so angle-bracket headers are never checked.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> problems;
  for (const auto& folder : folders) {
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) continue;
    const std::set<std::string> allowed = reachable(folder);
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file() || !IsSourceFile(entry.path())) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      if (OwnerFolder(folders, file) != folder) continue;  // a nested target folder's file
      std::ifstream in(entry.path());
      std::string line;
      int lineNumber = 0;
      while (std::getline(in, line)) {
        ++lineNumber;
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        const std::string included = match[1].str();
        // A path next to the including file, else one from the source root; anything else
        // (system or third-party headers in quotes) is not the project's to check.
        std::string resolved;
        const fs::path sibling = entry.path().parent_path() / included;
        if (fs::exists(sibling)) {
          // Resolves ".." so that "lib/low/../high/High.h" becomes "lib/high/High.h" and its owner
          // can be found by prefix. Both sides are made canonical, or a symlink in the root's path
          // would make the relative result climb out of the root.
          resolved = fs::relative(fs::weakly_canonical(sibling), fs::weakly_canonical(root))
                         .generic_string();
        } else if (topFolders.count(included.substr(0, included.find('/'))) != 0) {
          resolved = included;
        } else {
          continue;
        }
        const std::string owner = OwnerFolder(folders, resolved);
        // A file outside every target folder has no owner to declare, and a folder may include its
        // own files.
        if (owner.empty() || owner == folder) continue;
        bool declared = false;
        // One reachable target is enough when several share the owner's folder.
        for (const auto& target : targetsOfFolder[owner]) declared = declared || allowed.count(target);
        if (!declared) {
          std::string targets;
          for (const auto& target : targetsOfFolder[owner]) targets += (targets.empty() ? "" : ", ") + target;
          std::string own;
          for (const auto& target : targetsOfFolder[folder]) own += (own.empty() ? "" : ", ") + target;
          problems.push_back(file + ":" + std::to_string(lineNumber) + ": includes \"" + included +
                             "\" of " + owner + " (" + targets + "), which " + own +
                             " does not declare");
        }
      }
    }
  }
  return problems;
}

}  // namespace appweave::test_support
