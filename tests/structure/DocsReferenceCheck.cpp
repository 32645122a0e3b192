#include "tests/structure/DocsReferenceCheck.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

namespace appweave::test_support {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The top-level names a path in the documents may start with; anything else ("out/", "take/",
// a path inside a take folder) names what a run writes, not the tree.
bool StartsInTree(const std::string& token, const fs::path& root) {
  const std::size_t slash = token.find('/');
  const std::string first = token.substr(0, slash);
  if (first.empty() || first == "build" || first == "." || first == "..") return false;
  std::error_code error;
  if (slash == std::string::npos) {
    // A bare file name counts only where it is one of the root's files.
    return fs::is_regular_file(root / first, error);
  }
  return fs::is_directory(root / first, error);
}

bool IsPlaceholder(const std::string& token) {
  return token.find_first_of("<>$*{}[]()|,;=\"'`~") != std::string::npos || token.find("...") != std::string::npos ||
         token.find("…") != std::string::npos;
}

// "path", "path:12" and "path:12-30" name the same file.
std::string WithoutLineNumbers(const std::string& token) {
  static const std::regex lines(R"(:[0-9]+(-[0-9]+)?$)");
  return std::regex_replace(token, lines, "");
}

void CheckPath(const std::string& raw, int line, const DocsTree& tree, std::vector<std::string>& found) {
  std::string token = raw;
  while (!token.empty() && (token.back() == '.' || token.back() == ':' || token.back() == '/')) token.pop_back();
  token = WithoutLineNumbers(token);
  if (token.empty() || IsPlaceholder(token) || !StartsInTree(token, tree.Root)) return;
  if (token.find('/') == std::string::npos) return;  // a root file that exists
  std::error_code error;
  if (!fs::exists(tree.Root / token, error)) {
    found.push_back(std::to_string(line) + ": no file or folder " + token);
  }
}

void CheckOption(const std::string& option, int line, const DocsTree& tree, std::vector<std::string>& found) {
  if (tree.Sources.find("\"" + option + "\"") == std::string::npos &&
      tree.Sources.find("\"" + option + "=") == std::string::npos &&
      tree.Sources.find(option + ")") == std::string::npos &&  // shell case patterns
      tree.Sources.find(option + "|") == std::string::npos) {
    found.push_back(std::to_string(line) + ": no program reads the option " + option);
  }
}

void CheckMakeTarget(const std::string& target, int line, const DocsTree& tree, std::vector<std::string>& found) {
  for (const std::string& known : tree.MakeTargets) {
    if (known == target) return;
  }
  found.push_back(std::to_string(line) + ": the Makefile has no target " + target);
}

void CheckStep(const std::string& step, int line, const DocsTree& tree, std::vector<std::string>& found) {
  if (tree.ScriptReader.find("\"" + step + "\"") == std::string::npos) {
    found.push_back(std::to_string(line) + ": the player reads no script step " + step);
  }
}

bool IsOption(const std::string& token) {
  static const std::regex option(R"(^--[a-z][a-z0-9-]*$)");
  return std::regex_match(token.substr(0, token.find('=')), option);
}

// The programs whose options the tree itself parses; other commands (cmake, ctest, a benchmark's
// library options) are not ours to check.
bool IsOurProgram(const std::string& command) {
  const std::string name = command.substr(command.rfind('/') == std::string::npos ? 0 : command.rfind('/') + 1);
  for (const char* program : {"studio", "clipwright", "take_generator", "humanoid_generator", "fake_tracking_service",
                              "fake_web_account", "quickstart", "install-deps"}) {
    if (name == program) return true;
  }
  return false;
}

// A code-block line: the make targets it names, the paths, and the options of our programs. A
// line that starts with a blank continues the command of the line before.
void CheckCommandLine(const std::string& text, std::string& command, int line, const DocsTree& tree,
                      std::vector<std::string>& found) {
  std::istringstream words(text);
  std::string word;
  std::string previous;
  bool first = text.empty() || text[0] != ' ';
  while (words >> word) {
    // "[--option]" and "[a|b]" in a usage line are the option and the words themselves.
    while (!word.empty() && word.front() == '[') word.erase(0, 1);
    while (!word.empty() && word.back() == ']') word.pop_back();
    if (word.empty()) continue;
    if (first) {
      command = word;
      first = false;
    }
    if (previous == "make" && word.find_first_of("-/.<$") == std::string::npos) {
      CheckMakeTarget(word, line, tree, found);
    } else if (IsOption(word)) {
      if (IsOurProgram(command)) CheckOption(word.substr(0, word.find('=')), line, tree, found);
    } else {
      CheckPath(word, line, tree, found);
    }
    if (word == "&&" || word == "|" || word == ";") first = true;
    previous = word;
  }
}

// A table row: its backticked spans name paths and options; a row that opens with a JSON object
// is a script step's row, and names that step.
void CheckTableRow(const std::string& row, int line, const DocsTree& tree, std::vector<std::string>& found) {
  static const std::regex stepRow(R"re(^\|\s*`\{\s*"([a-z_]+)"\s*:)re");
  std::smatch match;
  if (std::regex_search(row, match, stepRow)) CheckStep(match[1].str(), line, tree, found);
  std::size_t at = 0;
  while ((at = row.find('`', at)) != std::string::npos) {
    const std::size_t end = row.find('`', at + 1);
    if (end == std::string::npos) break;
    const std::string span = row.substr(at + 1, end - at - 1);
    at = end + 1;
    if (span.empty() || span[0] == '{' || span[0] == '"') continue;
    std::istringstream words(span);
    std::string word;
    while (words >> word) {
      if (IsOption(word)) {
        CheckOption(word.substr(0, word.find('=')), line, tree, found);
      } else {
        CheckPath(word, line, tree, found);
      }
    }
  }
}

}  // namespace

DocsTree ReadDocsTree(const fs::path& root) {
  DocsTree tree;
  tree.Root = root;
  std::istringstream makefile(ReadText(root / "Makefile"));
  static const std::regex rule(R"(^([A-Za-z0-9_-]+)\s*:([^=]|$))");
  std::string line;
  while (std::getline(makefile, line)) {
    std::smatch match;
    if (std::regex_search(line, match, rule)) tree.MakeTargets.push_back(match[1].str());
  }
  for (const char* folder : {"player", "tools", "clipwright", "scripts", "app", "platform", "tests", "bench", "fuzz"}) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root / folder, error), end; it != end && !error; it.increment(error)) {
      if (!it->is_regular_file()) continue;
      const std::string extension = it->path().extension().string();
      if (extension == ".cpp" || extension == ".h" || extension == ".sh" || extension == ".cmake" ||
          extension == ".txt" || extension.empty()) {
        tree.Sources += ReadText(it->path());
        tree.Sources += '\n';
      }
    }
  }
  tree.ScriptReader = ReadText(root / "player" / "PlayerScript.cpp");
  return tree;
}

// Markdown links to files: "[text](path)" where the path is no web address or anchor.
static void CheckLinks(const std::string& text, int line, const DocsTree& tree, const std::string& folder,
                std::vector<std::string>& found) {
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
    std::string target = (*it)[1].str();
    if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 || target.rfind("#", 0) == 0) continue;
    target = target.substr(0, target.find('#'));
    std::error_code error;
    if (!fs::exists(tree.Root / folder / target, error)) {
      found.push_back(std::to_string(line) + ": the link goes to no file: " + target);
    }
  }
}

std::vector<std::string> FindDeadReferences(const std::string& document, const DocsTree& tree, const std::string& folder) {
  std::vector<std::string> found;
  std::istringstream lines(document);
  std::string text;
  int line = 0;
  bool inCode = false;
  std::string command;
  while (std::getline(lines, text)) {
    ++line;
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos && text.compare(start, 3, "```") == 0) {
      inCode = !inCode;
      continue;
    }
    if (!inCode) CheckLinks(text, line, tree, folder, found);
    if (inCode) {
      // A shell comment explains the command; only the command itself names things.
      CheckCommandLine(text.substr(0, text.find(" #")), command, line, tree, found);
    } else if (start != std::string::npos && text[start] == '|') {
      CheckTableRow(text.substr(start), line, tree, found);
    }
  }
  return found;
}

}  // namespace appweave::test_support
