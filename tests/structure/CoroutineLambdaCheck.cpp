/*
 * Finds co_yield, co_await and co_return statements that contain a lambda, using regular
 * expressions on text whose comments and literals have been blanked. The one-argument
 * FindLambdasInSuspensions cuts out each statement by counting brackets, searches it for a lambda
 * and reports it on a single line. The overload taking a root runs that on the .cpp and .h files
 * of the given folders, puts the relative path before each hit and sorts the result.
 */
#include "tests/structure/CoroutineLambdaCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace appweave::test_support {

namespace {

// The text with comments, string and character literals blanked (newlines kept, so lines count
// as before).
std::string WithoutCommentsAndLiterals(const std::string& s) {
  std::string out = s;
  std::size_t i = 0;
  const auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < out.size(); ++k) {
      if (out[k] != '\n') out[k] = ' ';
    }
  };
  while (i < s.size()) {
    if (s.compare(i, 2, "//") == 0) {
      const std::size_t end = std::min(s.find('\n', i), s.size());
      blank(i, end);
      i = end;
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t close = s.find("*/", i + 2);
      const std::size_t end = close == std::string::npos ? s.size() : close + 2;
      blank(i, end);
      i = end;
    } else if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"') {
      // A raw string: R"delimiter( ... )delimiter"
      const std::size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const std::size_t at = s.find(close, open);
      const std::size_t end = at == std::string::npos ? s.size() : at + close.size();
      blank(i, end);
      i = end;
    } else if (s[i] == '"' || s[i] == '\'') {
      const char quote = s[i];
      std::size_t k = i + 1;
      while (k < s.size() && s[k] != quote && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
      // A digit separator (1'000) is not a literal.
      const bool separator = quote == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]));
      // In 1'000 the quote follows a hexadecimal digit, so nothing is blanked and the scan moves
      // on by one character. Otherwise the clamp matters: a backslash advances k by two, which can
      // carry it past the end.
      if (!separator) blank(i, std::min(k + 1, s.size()));
      i = separator ? i + 1 : k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> FindLambdasInSuspensions(const std::string& source) {
  const std::string text = WithoutCommentsAndLiterals(source);
  // The underscore counts as a word character, so the closing \b keeps co_yield_value from
  // matching.
  static const std::regex keyword(R"(\bco_(yield|await|return)\b)");
  // A lambda introducer with its optional parameters, specifiers and return type, then its body.
  static const std::regex lambda(R"(\[[^\[\]]*\]\s*(\([^()]*\))?\s*(mutable\s*)?(->[^{;]*)?\{)");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), keyword); it != std::sregex_iterator(); ++it) {
    const std::size_t start = static_cast<std::size_t>(it->position());
    std::size_t i = start + static_cast<std::size_t>(it->length());
    int depth = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '(' || c == '{' || c == '[') ++depth;
      if (c == ')' || c == '}' || c == ']') --depth;
      // A semicolon in a lambda body is at depth 1 or more and does not end the statement. Depth
      // below zero means a bracket opened before the keyword has closed, which ends it without a
      // semicolon.
      if ((c == ';' && depth <= 0) || depth < 0) break;
    }
    const std::string statement = text.substr(start, i - start);
    if (!std::regex_search(statement, lambda)) continue;
    // Rejoining the words with single spaces puts a statement written over several lines on one.
    // Blanked literals shrink the same way: Log("a", 1) is reported as Log( , 1).
    std::string flat;
    std::istringstream words(statement);
    for (std::string word; words >> word;) flat += (flat.empty() ? "" : " ") + word;
    // Counts up to the keyword, so a lambda further down is reported under the line where its
    // statement begins.
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n') + 1;
    found.push_back(std::to_string(line) + ": " + flat.substr(0, 200));
  }
  return found;
}

std::vector<std::string> FindLambdasInSuspensions(const std::filesystem::path& root,
                                                  const std::vector<std::string>& folders) {
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    // The directory iterator throws when its folder does not exist, so such a folder is skipped
    // first.
    if (!std::filesystem::exists(root / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      for (const std::string& hit : FindLambdasInSuspensions(text.str())) {
        found.push_back(std::filesystem::relative(entry.path(), root).string() + ":" + hit);
      }
    }
  }
  // Directory order is unspecified, so sorting makes the report repeatable. It compares text:
  // a.cpp:10 comes before a.cpp:9.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace appweave::test_support
