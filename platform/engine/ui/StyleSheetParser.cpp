/*
 * Turns style text into rules in two passes: the text is first cut into a complete token list,
 * then a parser walks that list with one index and one token of lookahead. A sheet rule and an
 * inline style share the same declaration loop, which differs only in the token that ends it.
 * Values are split into components first and interpreted once the property name is known. Image
 * paths go to a list shared with the caller, and values store an index into it. Malformed input
 * throws and ends the parse, whereas an unknown property or non-finite number loses only its own
 * declaration.
 */
#include "platform/engine/ui/StyleSheetParser.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/UiParseException.h"

namespace engine {

namespace {

// Space is a token of its own because it carries meaning in selectors: "a .b" is two compounds and
// "a.b" is one. Elsewhere the parser skips it explicitly.
enum class Tok : std::uint8_t {
  Ident, Hash, Number, Percentage, Dimension, String, Colon, Semicolon, LBrace, RBrace, Comma,
  Dot, Star, Greater, LParen, RParen, Space, Delim, End
};

// The text member is a view into the source, so the source must outlive the tokens. For a String
// it is the raw slice between the quotes, with backslashes still in it.
struct Token {
  Tok type = Tok::End;
  std::string_view text;  // the identifier, hash name, string contents or unit
  float number = 0.0f;
  // Stays true for tokens that are not numbers, so NonFinite can test a token without looking at
  // its type.
  bool finite = true;
  int line = 1;
  int column = 1;
};

// A leading '-' is accepted so that "--accent" reads as one identifier. The cast matters in both
// helpers: the cctype functions are undefined for negative char values, which non-ASCII bytes can
// be.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// Splits the text into tokens. Whitespace and comments collapse into one Space token.
class Tokenizer {
 public:
  Tokenizer(std::string_view text, std::string_view file) : text_(text), file_(file) {}

  // The list ends with exactly one End token. Parser depends on it as a sentinel, since it indexes
  // the list without bounds checks.
  std::vector<Token> Run() {
    std::vector<Token> tokens;
    while (true) {
      Token t = Next();
      tokens.push_back(t);
      if (t.type == Tok::End) break;
    }
    return tokens;
  }

 private:
  [[noreturn]] void Fail(int line, int column, const std::string& message) {
    throw UiParseException(std::string(file_), line, column, message);
  }
  // Past the end this gives '\0', which is neither a digit nor a name character, so the lookahead
  // tests in Next and Number need no length checks.
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  // The only place that moves pos_, which keeps line_ and column_ in step with it. The caller must
  // know that a character is left. Columns count bytes, so a tab is one column.
  void Advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }

  bool SkipSpaceAndComments() {
    bool skipped = false;
    while (!AtEnd()) {
      const char c = Peek();
      if (std::isspace(static_cast<unsigned char>(c))) {
        Advance();
        skipped = true;
      } else if (c == '/' && Peek(1) == '*') {
        // Remembered before the scan so that an unterminated comment is reported where it opens,
        // not at the end of the text.
        const int line = line_, column = column_;
        Advance();
        Advance();
        while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) Advance();
        if (AtEnd()) Fail(line, column, "unterminated comment");
        Advance();
        Advance();
        skipped = true;
      } else {
        break;
      }
    }
    return skipped;
  }

  // May return an empty view; the '#' case in Next checks for that. The first character is not
  // held to IsNameStart, so "#12ab" works as a hash.
  std::string_view Name() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsNameChar(Peek())) Advance();
    return text_.substr(start, pos_ - start);
  }

  // Skipped space is returned as a token first, and the real token follows on the next call. The
  // position is taken after skipping, so a Space token carries the position of whatever comes
  // after it.
  Token Next() {
    Token t;
    const bool space = SkipSpaceAndComments();
    t.line = line_;
    t.column = column_;
    if (space) {
      t.type = Tok::Space;
      return t;
    }
    if (AtEnd()) return t;
    const char c = Peek();
    // Must be tested before names, because '-' can begin either: "-5px" is a number and "-x" a
    // name. Likewise ".5" is a number while ".box" starts with a Dot.
    const bool numberStart = std::isdigit(static_cast<unsigned char>(c)) ||
                             (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) ||
                             ((c == '-' || c == '+') && (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
                                                         (Peek(1) == '.' && std::isdigit(static_cast<unsigned char>(Peek(2))))));
    if (numberStart) return Number(t);
    // A '-' with no name character after it is not a name and falls through to Delim.
    if (IsNameStart(c) && !(c == '-' && !IsNameChar(Peek(1)))) {
      t.type = Tok::Ident;
      t.text = Name();
      return t;
    }
    // Consumed before the switch, so Name and String start behind the '#' or quote, and the Delim
    // case looks back one position for its character.
    Advance();
    switch (c) {
      case '#': {
        t.type = Tok::Hash;
        t.text = Name();
        if (t.text.empty()) Fail(t.line, t.column, "'#' must be followed by a name");
        return t;
      }
      case '"':
      case '\'': return String(t, c);
      case ':': t.type = Tok::Colon; return t;
      case ';': t.type = Tok::Semicolon; return t;
      case '{': t.type = Tok::LBrace; return t;
      case '}': t.type = Tok::RBrace; return t;
      case ',': t.type = Tok::Comma; return t;
      case '.': t.type = Tok::Dot; return t;
      case '*': t.type = Tok::Star; return t;
      case '>': t.type = Tok::Greater; return t;
      case '(': t.type = Tok::LParen; return t;
      case ')': t.type = Tok::RParen; return t;
      default: t.type = Tok::Delim; t.text = text_.substr(pos_ - 1, 1); return t;
    }
  }

  // Takes the token by value with its position already set, then fills in the number, type and
  // unit.
  Token Number(Token t) {
    const std::size_t start = pos_;
    if (Peek() == '-' || Peek() == '+') Advance();
    while (std::isdigit(static_cast<unsigned char>(Peek()))) Advance();
    if (Peek() == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))) {
      Advance();
      while (std::isdigit(static_cast<unsigned char>(Peek()))) Advance();
    }
    // The 'e' is an exponent only when digits follow, with or without a sign. So "1e3" is 1000,
    // while "2em" is 2 with the unit "em".
    if ((Peek() == 'e' || Peek() == 'E') &&
        (std::isdigit(static_cast<unsigned char>(Peek(1))) ||
         ((Peek(1) == '-' || Peek(1) == '+') && std::isdigit(static_cast<unsigned char>(Peek(2)))))) {
      Advance();
      if (Peek() == '-' || Peek() == '+') Advance();
      while (std::isdigit(static_cast<unsigned char>(Peek()))) Advance();
    }
    std::string digits(text_.substr(start, pos_ - start));
    // std::from_chars accepts a leading '-' but not a leading '+'.
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // On a range error from_chars leaves value untouched, which would make the number 0. Infinity
    // marks it as non-finite instead, so the declaration gets dropped.
    if (result.ec == std::errc::result_out_of_range) value = HUGE_VAL;
    t.number = static_cast<float>(value);
    // Tested after narrowing to float: 1e39 fits a double but overflows a float, and must be
    // caught as well.
    t.finite = std::isfinite(t.number);
    if (Peek() == '%') {
      Advance();
      t.type = Tok::Percentage;
    } else if (IsNameStart(Peek()) && Peek() != '-') {
      t.type = Tok::Dimension;
      t.text = Name();
    } else {
      t.type = Tok::Number;
    }
    return t;
  }

  // Called with the opening quote already consumed; t holds the position of that quote, which is
  // where an unterminated string is reported. A bare newline ends the string as an error.
  Token String(Token t, char quote) {
    const std::size_t start = pos_;
    while (!AtEnd() && Peek() != quote && Peek() != '\n') {
      // Steps over the backslash so that the Advance below takes the escaped character, and \"
      // does not close the string. The length test keeps that second step inside the text.
      if (Peek() == '\\' && pos_ + 1 < text_.size()) Advance();
      Advance();
    }
    if (AtEnd() || Peek() != quote) Fail(t.line, t.column, "unterminated string");
    t.type = Tok::String;
    t.text = text_.substr(start, pos_ - start);
    Advance();
    return t;
  }

  std::string_view text_;
  std::string_view file_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

// Wording for error messages. The three number types share one name because the difference means
// little to someone reading a sheet.
const char* TokenName(Tok t) {
  switch (t) {
    case Tok::Ident: return "a name";
    case Tok::Hash: return "'#'";
    case Tok::Number: case Tok::Percentage: case Tok::Dimension: return "a number";
    case Tok::String: return "a string";
    case Tok::Colon: return "':'";
    case Tok::Semicolon: return "';'";
    case Tok::LBrace: return "'{'";
    case Tok::RBrace: return "'}'";
    case Tok::Comma: return "','";
    case Tok::Dot: return "'.'";
    case Tok::Star: return "'*'";
    case Tok::Greater: return "'>'";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::Space: return "white space";
    case Tok::Delim: return "a symbol";
    case Tok::End: return "the end of the text";
  }
  return "?";
}

// Fills two masks: states that must be set and states that must be clear. "enabled" has no bit of
// its own and is expressed as disabled being forbidden. An unknown name returns false and leaves
// part unchanged.
bool ParsePseudo(std::string_view name, StyleSelectorPart& part) {
  if (name == "hover") part.requiredStates |= kPseudoHover;
  else if (name == "active") part.requiredStates |= kPseudoActive;
  else if (name == "focus") part.requiredStates |= kPseudoFocus;
  else if (name == "checked") part.requiredStates |= kPseudoChecked;
  else if (name == "disabled") part.requiredStates |= kPseudoDisabled;
  else if (name == "enabled") part.forbiddenStates |= kPseudoDisabled;
  else return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects the digits without the '#'. All characters are checked first, so the lambdas can use
// HexDigit without meeting its -1. On false, color keeps its old value.
bool ParseHexColor(std::string_view hex, Color& color) {
  for (char c : hex) {
    if (HexDigit(c) < 0) return false;
  }
  // Multiplying by 17 repeats the digit: 'f' becomes 255 and '8' becomes 136, the same as "88". So
  // "#f80" equals "#ff8800".
  const auto nibble = [&](std::size_t i) { return static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f; };
  const auto byte = [&](std::size_t i) {
    return static_cast<float>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f;
  };
  // The length picks the form, and the forms without alpha digits get an alpha of 1. Other
  // lengths, including zero, are rejected.
  switch (hex.size()) {
    case 3: color = Color(nibble(0), nibble(1), nibble(2), 1.0f); return true;
    case 4: color = Color(nibble(0), nibble(1), nibble(2), nibble(3)); return true;
    case 6: color = Color(byte(0), byte(2), byte(4), 1.0f); return true;
    case 8: color = Color(byte(0), byte(2), byte(4), byte(6)); return true;
    default: return false;
  }
}

// Exact, case-sensitive match against a small table. The values are the table's own and can differ
// from CSS: "green" is the full channel (0, 1, 0).
bool NamedColor(std::string_view name, Color& color) {
  struct Named { std::string_view name; Color color; };
  static const Named kNames[] = {
      {"black", Color(0, 0, 0, 1)}, {"white", Color(1, 1, 1, 1)}, {"red", Color(1, 0, 0, 1)},
      {"green", Color(0, 1, 0, 1)}, {"blue", Color(0, 0, 1, 1)}, {"yellow", Color(1, 0.92156863f, 0.015686275f, 1)},
      {"gray", Color(0.5f, 0.5f, 0.5f, 1)}, {"grey", Color(0.5f, 0.5f, 0.5f, 1)},
      {"transparent", Color(0, 0, 0, 0)}, {"clear", Color(0, 0, 0, 0)},
  };
  for (const auto& n : kNames) {
    if (n.name == name) {
      color = n.color;
      return true;
    }
  }
  return false;
}

// One value component: a token, or a function with its argument tokens.
struct Component {
  Token token;                   // Ident (function name when isFunction), Number, ...
  bool isFunction = false;
  std::vector<Token> arguments;  // non-space tokens between the parentheses (commas included)
};

// Recursive descent over the token list, roughly one method per grammar rule. The first syntax
// error throws, and no recovery is attempted. The text, the file name and the images list must all
// outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, std::string_view file, std::vector<std::string>& images)
      : file_(file), images_(images) {
    // Checked before tokenizing, so an oversized text costs no token list. Fail reads file_, which
    // the initializer list has already set.
    if (text.size() > StyleSheetParser::kMaxSheetBytes) Fail(1, 1, "style sheet larger than 1 MiB");
    tokens_ = Tokenizer(text, file).Run();
  }

  // Space is skipped before looking for the end, so an empty or blank text gives a sheet without
  // rules.
  void Sheet(StyleSheet& sheet) {
    while (true) {
      SkipSpace();
      if (Peek().type == Tok::End) break;
      if (sheet.rules.size() >= StyleSheetParser::kMaxRules) Fail(Peek(), "too many rules");
      sheet.rules.push_back(Rule());
    }
  }

  // Uses End as the terminator, so a stray '}' in an inline style is an error. The returned rule
  // has no selectors.
  StyleRule DeclarationsOnly() {
    StyleRule rule;
    Declarations(rule, Tok::End);
    return rule;
  }

 private:
  [[noreturn]] void Fail(int line, int column, const std::string& message) {
    throw UiParseException(std::string(file_), line, column, message);
  }
  [[noreturn]] void Fail(const Token& t, const std::string& message) { Fail(t.line, t.column, message); }
  const Token& Peek() const { return tokens_[pos_]; }
  // End is not consumed, so repeated calls at the end stay on the sentinel. The returned reference
  // remains valid because tokens_ does not change after construction.
  const Token& Take() {
    const Token& t = tokens_[pos_];
    if (t.type != Tok::End) ++pos_;
    return t;
  }
  void SkipSpace() {
    while (Peek().type == Tok::Space) ++pos_;
  }
  // Does not skip space; callers do that where the grammar allows it. That is why ". box" is
  // rejected in a selector.
  const Token& Expect(Tok type) {
    if (Peek().type != type) {
      // Appended in place: GCC 12 misreads a chain of string temporaries here as an overflow.
      std::string message = "expected ";
      message.append(TokenName(type)).append(", found ").append(TokenName(Peek().type));
      Fail(Peek(), message);
    }
    return Take();
  }

  // rule := selector-list '{' declaration* '}'
  StyleRule Rule() {
    StyleRule rule;
    while (true) {
      rule.selectors.push_back(Selector());
      SkipSpace();
      if (Peek().type == Tok::Comma) {
        Take();
        SkipSpace();
        continue;
      }
      break;
    }
    Expect(Tok::LBrace);
    Declarations(rule, Tok::RBrace);
    Expect(Tok::RBrace);
    return rule;
  }

  // selector := compound ( combinator compound )*
  StyleSelector Selector() {
    StyleSelector selector;
    selector.parts.push_back(Compound());
    while (true) {
      // Recorded before skipping, since the space may be the descendant combinator itself. It may
      // also just precede '>', ',' or '{', where it means nothing, hence the checks that follow.
      const bool space = Peek().type == Tok::Space;
      SkipSpace();
      const Tok next = Peek().type;
      if (next == Tok::Comma || next == Tok::LBrace || next == Tok::End) break;
      StyleCombinator combinator = StyleCombinator::Descendant;
      if (next == Tok::Greater) {
        Take();
        SkipSpace();
        combinator = StyleCombinator::Child;
      } else if (!space) {
        Fail(Peek(), std::string("unexpected ") + TokenName(next) + " in selector");
      }
      // Checked before the next compound is read, so a selector ends up with at most
      // kMaxSelectorParts parts.
      if (selector.parts.size() >= StyleSheetParser::kMaxSelectorParts) Fail(Peek(), "selector too long");
      selector.combinators.push_back(combinator);
      selector.parts.push_back(Compound());
    }
    // "#menu .item:hover label" has one name, two class-level items and one type, giving 10000 +
    // 200 + 1 = 10201. A '*' adds nothing because it leaves the type empty.
    int names = 0, classes = 0, types = 0;
    for (const auto& p : selector.parts) {
      names += p.name.empty() ? 0 : 1;
      // A pseudo-state weighs as much as a class. The bits are counted, not the occurrences, so
      // ":hover:hover" counts once within a compound.
      classes += static_cast<int>(p.classes.size()) + std::popcount(p.requiredStates | p.forbiddenStates);
      types += p.type.empty() ? 0 : 1;
    }
    selector.specificity = names * 10000 + classes * 100 + types;
    return selector;
  }

  // compound := ( name | '*' )? ( '#' name | '.' name | ':' name )*, not empty
  StyleSelectorPart Compound() {
    StyleSelectorPart part;
    bool any = false;
    if (Peek().type == Tok::Star) {
      Take();
      any = true;
    } else if (Peek().type == Tok::Ident) {
      part.type = std::string(Take().text);
      any = true;
    }
    while (true) {
      const Tok t = Peek().type;
      if (t == Tok::Hash) {
        part.name = std::string(Take().text);
      } else if (t == Tok::Dot) {
        Take();
        part.classes.emplace_back(Expect(Tok::Ident).text);
      } else if (t == Tok::Colon) {
        Take();
        const Token& name = Expect(Tok::Ident);
        if (!ParsePseudo(name.text, part)) Fail(name, "unknown pseudo-state ':" + std::string(name.text) + "'");
      } else {
        break;
      }
      any = true;
    }
    if (!any) Fail(Peek(), std::string("expected a selector, found ") + TokenName(Peek().type));
    return part;
  }

  // declaration := name ':' value (';' | before end)
  void Declarations(StyleRule& rule, Tok end) {
    while (true) {
      SkipSpace();
      if (Peek().type == end) return;
      if (Peek().type == Tok::Semicolon) {
        Take();
        continue;
      }
      // Kept as a reference across the later Take calls, so that messages can still point at the
      // property name.
      const Token& name = Expect(Tok::Ident);
      SkipSpace();
      Expect(Tok::Colon);
      std::vector<Component> value = Value(end);
      if (Peek().type == Tok::Semicolon) Take();
      Declaration(rule, name, value);
    }
  }

  // Splits a value into components without knowing the property. The result has at least one
  // element, which lets Declaration and Custom read value[0] without a check.
  std::vector<Component> Value(Tok end) {
    std::vector<Component> components;
    while (true) {
      SkipSpace();
      const Tok t = Peek().type;
      if (t == Tok::Semicolon || t == end || t == Tok::End) break;
      // Rejecting ':' catches a forgotten semicolon: "color: red width: 3px" fails at the second
      // colon instead of being read as one long value.
      if (t == Tok::LBrace || t == Tok::RBrace || t == Tok::Colon) {
        Fail(Peek(), std::string("unexpected ") + TokenName(t) + " in value");
      }
      Component c;
      c.token = Take();
      // The parenthesis must follow the name directly. With a space between them the name stays a
      // plain identifier.
      if (c.token.type == Tok::Ident && Peek().type == Tok::LParen) {
        Take();
        c.isFunction = true;
        while (true) {
          SkipSpace();
          if (Peek().type == Tok::RParen) {
            Take();
            break;
          }
          // A '(' inside the arguments also ends up here, so functions cannot be nested.
          if (Peek().type == Tok::End || Peek().type == Tok::Semicolon || Peek().type == Tok::LParen ||
              Peek().type == Tok::LBrace || Peek().type == Tok::RBrace) {
            Fail(Peek(), "unterminated function '" + std::string(c.token.text) + "('");
          }
          // Commas are kept as arguments so that ColorOf can check that they separate the values.
          c.arguments.push_back(Take());
        }
      }
      components.push_back(std::move(c));
    }
    if (components.empty()) Fail(Peek(), "missing value");
    return components;
  }

  [[noreturn]] void BadValue(const Token& at, std::string_view property) {
    Fail(at, "invalid value for '" + std::string(property) + "'");
  }

  // Covers function arguments as well as plain tokens, and logs once per declaration at the
  // position of the property name. True tells the caller to drop the declaration.
  bool NonFinite(const std::vector<Component>& value, const Token& name) {
    for (const auto& c : value) {
      bool bad = !c.token.finite;
      for (const auto& a : c.arguments) bad = bad || !a.finite;
      if (bad) {
        Debug::LogWarning(std::string(file_) + ":" + std::to_string(name.line) + ":" +
                          std::to_string(name.column) + ": non-finite number in '" +
                          std::string(name.text) + "' dropped");
        return true;
      }
    }
    return false;
  }

  static bool IsNumeric(const Token& t) {
    return t.type == Tok::Number || t.type == Tok::Percentage || t.type == Tok::Dimension;
  }

  // A number without a unit means pixels, and units other than px are refused. Keywords succeed
  // too but leave the kind Empty, so a caller that needs a real length must check the kind.
  bool LengthOf(const Component& c, StyleData& out) {
    if (c.isFunction) return false;
    const Token& t = c.token;
    if (t.type == Tok::Ident) {
      if (t.text == "auto") out = StyleData::FromKeyword(StyleKeyword::Auto);
      else if (t.text == "none") out = StyleData::FromKeyword(StyleKeyword::None);
      else if (t.text == "initial") out = StyleData::FromKeyword(StyleKeyword::Initial);
      else return false;
      return true;
    }
    if (t.type == Tok::Number) out = StyleData::FromLength(Length::Pixels(t.number));
    else if (t.type == Tok::Percentage) out = StyleData::FromLength(Length::Percent(t.number));
    else if (t.type == Tok::Dimension && t.text == "px") out = StyleData::FromLength(Length::Pixels(t.number));
    else return false;
    return true;
  }

  // Drops the unit px or deg, so "45deg" becomes 45. A percentage becomes a fraction, 50% giving
  // 0.5, whereas LengthOf keeps it as 50 percent.
  bool NumberOf(const Component& c, StyleData& out) {
    if (c.isFunction) return false;
    const Token& t = c.token;
    if (t.type == Tok::Ident && t.text == "initial") {
      out = StyleData::FromKeyword(StyleKeyword::Initial);
      return true;
    }
    if (t.type == Tok::Number || (t.type == Tok::Dimension && (t.text == "px" || t.text == "deg"))) {
      out = StyleData::FromNumber(t.number);
      return true;
    }
    if (t.type == Tok::Percentage) {  // opacity: 50%, scale: 150%
      out = StyleData::FromNumber(t.number / 100.0f);
      return true;
    }
    return false;
  }

  // Accepts rgb() and rgba() functions, hex literals and the names of NamedColor. False means the
  // component is not a colour, which Custom treats as a reason to try other kinds.
  bool ColorOf(const Component& c, Color& color) {
    const Token& t = c.token;
    if (c.isFunction) {
      if (t.text != "rgb" && t.text != "rgba") return false;
      float channels[4] = {0, 0, 0, 1};
      std::size_t n = 0;
      bool expectComma = false;
      for (const Token& a : c.arguments) {
        if (expectComma) {
          if (a.type != Tok::Comma) return false;
          expectComma = false;
          continue;
        }
        // The count test also guards the write into channels, which has room for four values.
        if (n >= 4 || !(a.type == Tok::Number || a.type == Tok::Percentage)) return false;
        float v = a.type == Tok::Percentage ? a.number / 100.0f : a.number;
        // Plain colour channels run from 0 to 255, but a plain alpha is already 0 to 1 and is left
        // alone. So rgba(255, 50%, 0, 0.5) gives 1, 0.5, 0 and 0.5; the next line clamps the
        // result.
        if (n < 3 && a.type == Tok::Number) v /= 255.0f;
        channels[n++] = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        expectComma = true;
      }
      // rgb needs exactly three values and rgba exactly four.
      if (n < 3 || (n == 3) != (t.text == "rgb")) return false;
      color = Color(channels[0], channels[1], channels[2], channels[3]);
      return true;
    }
    if (t.type == Tok::Hash) return ParseHexColor(t.text, color);
    if (t.type == Tok::Ident) return NamedColor(t.text, color);
    return false;
  }

  // Appends in source order. A property declared twice stays in the list twice.
  void Add(StyleRule& rule, StyleProperty p, const StyleData& d) { rule.declarations.push_back({p, d}); }

  // Tries the cases in order: non-finite numbers, custom properties, side shorthands, flex, then
  // the property table. Shorthands are expanded here, so the rule holds only their individual
  // properties.
  void Declaration(StyleRule& rule, const Token& name, const std::vector<Component>& value) {
    if (NonFinite(value, name)) return;
    const std::string_view prop = name.text;
    if (prop.size() > 2 && prop.substr(0, 2) == "--") return Custom(rule, name, value);
    // Shorthands of one to four sides: top, right, bottom, left as in CSS.
    struct Sides { std::string_view name; StyleProperty top, right, bottom, left; bool number; };
    static const Sides kSides[] = {
        {"margin", StyleProperty::MarginTop, StyleProperty::MarginRight, StyleProperty::MarginBottom, StyleProperty::MarginLeft, false},
        {"padding", StyleProperty::PaddingTop, StyleProperty::PaddingRight, StyleProperty::PaddingBottom, StyleProperty::PaddingLeft, false},
        {"border-width", StyleProperty::BorderTopWidth, StyleProperty::BorderRightWidth, StyleProperty::BorderBottomWidth, StyleProperty::BorderLeftWidth, true},
        {"border-radius", StyleProperty::BorderTopLeftRadius, StyleProperty::BorderTopRightRadius, StyleProperty::BorderBottomRightRadius, StyleProperty::BorderBottomLeftRadius, false},
    };
    for (const auto& s : kSides) {
      if (prop != s.name) continue;
      // Must come before the loop, because v has room for four values. The error points at the
      // first surplus one.
      if (value.size() > 4) BadValue(value[4].token, prop);
      StyleData v[4];
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!(s.number ? NumberOf(value[i], v[i]) : LengthOf(value[i], v[i]))) BadValue(value[i].token, prop);
      }
      const std::size_t n = value.size();
      // Missing sides copy the opposite side, or the top when there is only one value. "1px 2px
      // 3px" gives top 1, right 2, bottom 3 and left 2.
      const StyleData& top = v[0];
      const StyleData& right = n > 1 ? v[1] : v[0];
      const StyleData& bottom = n > 2 ? v[2] : v[0];
      const StyleData& left = n > 3 ? v[3] : right;
      Add(rule, s.top, top);
      Add(rule, s.right, right);
      Add(rule, s.bottom, bottom);
      Add(rule, s.left, left);
      return;
    }
    if (prop == "flex") {  // grow [shrink [basis]]
      // The defaults stand for omitted parts, so "flex: 2" means grow 2, shrink 1, basis auto.
      StyleData grow, shrink = StyleData::FromNumber(1), basis = StyleData::FromKeyword(StyleKeyword::Auto);
      if (value.size() > 3 || !NumberOf(value[0], grow)) BadValue(value[0].token, prop);
      if (value.size() > 1 && !NumberOf(value[1], shrink)) BadValue(value[1].token, prop);
      if (value.size() > 2 && !LengthOf(value[2], basis)) BadValue(value[2].token, prop);
      Add(rule, StyleProperty::FlexGrow, grow);
      Add(rule, StyleProperty::FlexShrink, shrink);
      Add(rule, StyleProperty::FlexBasis, basis);
      return;
    }
    StyleProperty property;
    // The four side names all store BorderColor, so they append to the same property rather than
    // to separate ones.
    if (prop == "border-left-color" || prop == "border-top-color" || prop == "border-right-color" ||
        prop == "border-bottom-color") {
      property = StyleProperty::BorderColor;
    } else if (!FindStyleProperty(prop, property)) {
      Debug::LogWarning(std::string(file_) + ":" + std::to_string(name.line) + ":" +
                        std::to_string(name.column) + ": unknown property '" + std::string(prop) + "' ignored");
      return;
    }
    const StylePropertyInfo& info = GetStylePropertyInfo(property);
    const Component& first = value[0];
    // Handled ahead of the switch because the colour, enum, image and pair cases do not recognise
    // the word themselves.
    if (!first.isFunction && first.token.type == Tok::Ident && first.token.text == "initial" && value.size() == 1) {
      return Add(rule, property, StyleData::FromKeyword(StyleKeyword::Initial));
    }
    StyleData d;
    // Each case sets this only for an acceptable value. The single check after the switch does the
    // rejecting, so d may hold leftovers when it is false.
    bool ok = false;
    switch (info.kind) {
      case StyleData::Kind::Length: ok = value.size() == 1 && LengthOf(first, d); break;
      case StyleData::Kind::Number: ok = value.size() == 1 && NumberOf(first, d); break;
      case StyleData::Kind::Color: {
        Color c;
        ok = value.size() == 1 && ColorOf(first, c);
        d = StyleData::FromColor(c);
        break;
      }
      case StyleData::Kind::Enum: {
        if (value.size() == 1 && !first.isFunction && first.token.type == Tok::Ident) {
          for (std::size_t i = 0; i < info.enumNames.size(); ++i) {
            if (info.enumNames[i] == first.token.text) {
              // The position in enumNames becomes the stored number, so reordering that list
              // changes what a sheet means.
              d = StyleData::FromEnum(static_cast<int>(i));
              ok = true;
            }
          }
        }
        break;
      }
      case StyleData::Kind::Image: {
        if (value.size() != 1) break;
        if (!first.isFunction && first.token.type == Tok::Ident && first.token.text == "none") {
          // Stored as an image with index -1 rather than as the None keyword, so the value keeps
          // its Image kind.
          d.kind = StyleData::Kind::Image;
          d.imageIndex = -1;
          ok = true;
        } else if (first.isFunction && (first.token.text == "url" || first.token.text == "resource") &&
                   first.arguments.size() == 1 && first.arguments[0].type == Tok::String) {
          d.kind = StyleData::Kind::Image;
          // Taken before the append, so it is the index of the new entry. If the list already
          // holds three paths, this one gets index 3. A repeated path gets a new entry.
          d.imageIndex = static_cast<int>(images_.size());
          images_.emplace_back(first.arguments[0].text);
          ok = true;
        }
        break;
      }
      case StyleData::Kind::Pair: {
        StyleData x, y;
        ok = (value.size() == 1 || value.size() == 2) && LengthOf(value[0], x) &&
             x.kind == StyleData::Kind::Length;
        y = x;
        if (ok && value.size() == 2) ok = LengthOf(value[1], y) && y.kind == StyleData::Kind::Length;
        // A single value sets x only: "10px" becomes the pair (10px, 0px).
        if (ok && value.size() == 1) y = StyleData::FromLength(Length::Pixels(0));
        d = StyleData::FromPair(x.length, y.length);
        break;
      }
      case StyleData::Kind::Empty: break;
    }
    if (!ok) BadValue(first.token, prop);
    Add(rule, property, d);
  }

  // No table gives a custom property its type, so the shape of the value decides. The stored name
  // keeps its leading dashes.
  void Custom(StyleRule& rule, const Token& name, const std::vector<Component>& value) {
    CustomStyleDeclaration custom;
    custom.name = std::string(name.text);
    Color color;
    // Colours are tried first, so "red" becomes a colour, while an identifier that names no colour
    // is stored as a string.
    if (value.size() == 1 && ColorOf(value[0], color)) {
      custom.value.kind = CustomStyleValue::Kind::Color;
      custom.value.color = color;
    } else if (value.size() == 1 && !value[0].isFunction && IsNumeric(value[0].token)) {
      custom.value.kind = CustomStyleValue::Kind::Float;
      // The unit is discarded and percentages are not scaled: both "50%" and "50px" store 50,
      // unlike in NumberOf.
      custom.value.number = value[0].token.number;
    } else if (value.size() == 1 && value[0].token.type == Tok::String) {
      custom.value.kind = CustomStyleValue::Kind::String;
      custom.value.text = std::string(value[0].token.text);
    } else if (value.size() == 1 && value[0].token.type == Tok::Ident && !value[0].isFunction) {
      custom.value.kind = CustomStyleValue::Kind::String;
      custom.value.text = std::string(value[0].token.text);
    } else {
      BadValue(value[0].token, name.text);
    }
    rule.customs.push_back(std::move(custom));
  }

  std::string_view file_;
  std::vector<std::string>& images_;
  std::vector<Token> tokens_;
  // Index of the next unread token. It does not move past the End token.
  std::size_t pos_ = 0;
};

}  // namespace

// The parser writes image paths straight into the new sheet, so its image indices refer to its own
// list. If parsing throws, the caller receives no sheet at all.
std::shared_ptr<StyleSheet> StyleSheetParser::Parse(std::string_view text, std::string_view fileName) {
  auto sheet = std::make_shared<StyleSheet>();
  sheet->name = std::string(fileName);
  Parser parser(text, fileName, sheet->images);
  parser.Sheet(*sheet);
  return sheet;
}

// New paths go behind those already in images, and the indices count from the start of that list.
// Paths from declarations read before an error stay in it when this throws.
StyleRule StyleSheetParser::ParseDeclarations(std::string_view text, std::string_view fileName,
                                              std::vector<std::string>& images) {
  Parser parser(text, fileName, images);
  return parser.DeclarationsOnly();
}

// Compares the text as it stands, without tokenizing, so a surrounding space makes it fail. A lone
// "#" is looked up as a name and returns false.
bool StyleSheetParser::ParseColor(std::string_view text, Color& color) {
  if (text.size() > 1 && text[0] == '#') return ParseHexColor(text.substr(1), color);
  return NamedColor(text, color);
}

}  // namespace engine
