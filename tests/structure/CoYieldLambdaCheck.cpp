/*
 * Scans C++ source as plain text, without parsing it, for lambdas inside co_yield and co_await
 * operands. FindLambdasInYields blanks comments and literals in a copy of the same length, then
 * walks from each keyword through its operand and tests the '[' characters it meets with
 * IsLambdaAt. CheckLambdasInYields feeds it the .cpp and .h files under the given folders and
 * turns the line numbers into sorted "file:line" strings.
 */
#include "tests/structure/CoYieldLambdaCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace appweave::test_support {

namespace {

namespace fs = std::filesystem;

// text with comments and the insides of string and character literals replaced by blanks (line
// feeds kept, so that lines still count).
std::string Blanked(std::string_view text) {
  std::string out(text);
  std::size_t i = 0;
  while (i < out.size()) {
    if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      const std::size_t end = out.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
      for (; i < stop; ++i) {
        if (out[i] != '\n') out[i] = ' ';
      }
    } else if (out.compare(i, 2, "R\"") == 0) {
      const std::size_t open = out.find('(', i);
      if (open == std::string::npos) break;
      // For R"x(a)x" the delimiter x is cut from between the quote and the parenthesis, so only
      // )x" ends the literal; a quote or backslash inside it has no special meaning.
      const std::string close = ")" + out.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = out.find(close, open);
      const std::size_t stop = end == std::string::npos ? out.size() : end + close.size();
      for (i += 2; i < stop; ++i) {
        if (out[i] != '\n') out[i] = ' ';
      }
    } else if (out[i] == '"' || out[i] == '\'') {
      const char quote = out[i++];
      while (i < out.size() && out[i] != quote && out[i] != '\n') {
        if (out[i] == '\\' && i + 1 < out.size()) out[i++] = ' ';
        out[i++] = ' ';
      }
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::size_t SkipBlanks(const std::string& s, std::size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])) != 0) ++i;
  return i;
}

// A '[' at open begins a lambda: it does not follow a value (a name, ')' or ']') and its ']' is
// followed by a parameter list, a body, `mutable` or a return type.
bool IsLambdaAt(const std::string& s, std::size_t open) {
  std::size_t before = open;
  while (before > 0 && std::isspace(static_cast<unsigned char>(s[before - 1])) != 0) --before;
  // In steps[i](x) the character before '[' is s, so this is an index; in Run([p](bool ok) it is
  // '(' and the check goes on to what follows the ']'.
  if (before > 0) {
    const char c = s[before - 1];
    if (IsWordChar(c) || c == ')' || c == ']') return false;
  }
  // Brackets nested in a capture, as in [x = a[0]], are counted so that close lands on the outer
  // ']'.
  int depth = 0;
  std::size_t close = open;
  for (; close < s.size(); ++close) {
    if (s[close] == '[') ++depth;
    if (s[close] == ']' && --depth == 0) break;
  }
  if (close >= s.size()) return false;
  const std::size_t next = SkipBlanks(s, close + 1);
  if (next >= s.size()) return false;
  return s[next] == '(' || s[next] == '{' || s.compare(next, 7, "mutable") == 0 || s.compare(next, 2, "->") == 0;
}

}  // namespace

std::vector<int> FindLambdasInYields(std::string_view text) {
  const std::string s = Blanked(text);
  std::vector<int> lines;
  for (const std::string_view keyword : {std::string_view("co_yield"), std::string_view("co_await")}) {
    for (std::size_t at = s.find(keyword); at != std::string::npos; at = s.find(keyword, at + keyword.size())) {
      // Rejects longer names such as co_yield_value. When the keyword ends the text, the index
      // equals s.size(), where std::string gives a null character, which is no word character.
      if ((at > 0 && IsWordChar(s[at - 1])) || IsWordChar(s[at + keyword.size()])) continue;
      // The expression runs to the ';' outside any bracket (a lambda body's ';' is inside one).
      int depth = 0;
      for (std::size_t i = at + keyword.size(); i < s.size(); ++i) {
        const char c = s[i];
        if (c == ';' && depth == 0) break;
        if (c == '(' || c == '{') ++depth;
        if (c == ')' || c == '}') --depth;
        // A closing bracket opened before the keyword also ends the operand, as the last ')' does
        // in if (co_await Ready()).
        if (depth < 0) break;
        if (c == '[' && IsLambdaAt(s, i)) {
          // The line recorded is that of the '[', not of the keyword. The break limits each
          // keyword to one entry, however many lambdas its operand holds.
          lines.push_back(static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(i), '\n')) + 1);
          break;
        }
      }
    }
  }
  // The co_yield hits are all collected before the co_await hits, so the lines can be out of order
  // until here. A lambda inside both kinds of operand keeps its two entries.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> CheckLambdasInYields(const fs::path& root, const std::vector<std::string>& folders) {
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      for (const int line : FindLambdasInYields(text.str())) {
        found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(line));
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace appweave::test_support
