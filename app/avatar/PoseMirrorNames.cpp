/*
 * Builds the names a bone may carry on the other side of the body by swapping side words, short
 * tokens and single letters. The public sequence functions only store copies of their arguments in
 * a NameSequence; the coroutine bodies do the work. Three of those turn the searched text into a
 * cached pattern, rewrite its matches through ReplaceEach and drop a result equal to the input,
 * while the suffix swap decodes the last two characters itself. MatchCase and MatchCharCase carry
 * the replaced text's letter case over to the new text.
 */
#include "app/avatar/PoseMirrorNames.h"

#include <array>
#include <locale>
#include <regex>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/avatar/InvariantCase.h"
#include "app/avatar/data/BoneNameLiterals.h"

namespace appweave {

namespace {

namespace lit = BoneNameLiterals;

// Compiled case-insensitive patterns by source text. Building a std::regex costs far more than
// running one over a bone name, and the mirror pairs a whole rig's names with the same few
// patterns. The patterns of callers that pass their own texts are bounded by clearing the cache
// when it grows past kMaxCachedPatterns.
constexpr std::size_t kMaxCachedPatterns = 256;

// The reference points into the calling thread's cache and stays good until a later call clears
// that cache. The callers therefore finish matching before they fetch another pattern or yield,
// since code that runs in between may call this function too.
const std::regex& CaseInsensitivePattern(const std::string& source) {
  thread_local std::unordered_map<std::string, std::regex> cache;
  if (auto it = cache.find(source); it != cache.end()) return it->second;
  if (cache.size() >= kMaxCachedPatterns) cache.clear();
  // imbue discards whatever pattern the regex holds, so it has to come before assign; in the other
  // order the cached regex would match nothing.
  std::regex re;
  // The classic locale: case folding of the pattern's ASCII letters never depends on the
  // process locale.
  re.imbue(std::locale::classic());
  re.assign(source, std::regex::ECMAScript | std::regex::icase);
  return cache.emplace(source, std::move(re)).first->second;
}

// The text as a pattern that matches it literally.
std::string Escape(std::string_view text) {
  // Each listed character gets a backslash, so "Arm.L" becomes "Arm\.L" and its dot no longer
  // matches other characters. At worst the text doubles in length, which is what the reserve
  // allows for.
  static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}/";
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// format with every "{0}" replaced by first and every "{1}" by second, in one pass (so a value
// holding "{1}" is not expanded again).
std::string Format(std::string_view format, std::string_view first, std::string_view second) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Braces around anything but 0 or 1 pass through as plain text, so a quantifier such as "{2}"
    // in a pattern is kept. With "l" and "_", "{0}{1}" gives "l_".
    if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' &&
        (format[i + 1] == '0' || format[i + 1] == '1')) {
      out += format[i + 1] == '0' ? first : second;
      i += 2;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

// Every match of re in input replaced by replace(match); the text between matches is kept.
template <class Replace>
std::string ReplaceEach(const std::string& input, const std::regex& re, Replace replace) {
  std::string out;
  auto last = input.cbegin();
  // Without a match the loop does nothing and the final append returns the input unchanged, which
  // the callers use to tell that a swap did not apply. The matches hold iterators into input, so
  // replace must copy what it keeps.
  for (std::sregex_iterator it(input.cbegin(), input.cend(), re), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(last, m[0].first);
    out += replace(m);
    last = m[0].second;
  }
  out.append(last, input.cend());
  return out;
}

std::string_view TrimWhiteSpace(std::string_view s) {
  static constexpr std::string_view kWhite = " \t\n\v\f\r";
  const std::size_t first = s.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kWhite) - first + 1);
}

std::string CharText(char32_t c) {
  std::string s;
  InvariantCase::AppendUtf8(s, c);
  return s;
}

// The first character of text, or none (-1) when it is empty or a malformed byte.
char32_t FirstChar(std::string_view text) {
  if (text.empty()) return static_cast<char32_t>(-1);
  const InvariantCase::Decoded d = InvariantCase::DecodeAt(text, 0);
  return d.valid ? d.codePoint : static_cast<char32_t>(-1);
}

char32_t LastChar(std::string_view text) {
  if (text.empty()) return static_cast<char32_t>(-1);
  const InvariantCase::Decoded d = InvariantCase::DecodeBefore(text, text.size());
  return d.valid ? d.codePoint : static_cast<char32_t>(-1);
}

// The two directions of a swap: (a -> b), then (b -> a).
template <class T>
std::array<std::pair<T, T>, 2> Directions(const T& a, const T& b) {
  return {std::pair<T, T>{a, b}, std::pair<T, T>{b, a}};
}

// Both directions start from the original name, so a name holding both words gives two results:
// "LeftToRight" with "Left" and "Right" yields "RightToRight", then "LeftToLeft". The parameters
// are taken by value because the coroutine frame must own them across its suspensions.
NameGenerator WordSwapsBody(std::string name, std::string a, std::string b) {
  for (const auto& direction : Directions(a, b)) {
    const std::string& to = direction.second;
    const std::regex& re = CaseInsensitivePattern(Escape(direction.first));
    std::string swapped = ReplaceEach(
        name, re, [&](const std::smatch& m) { return PoseMirrorNames::MatchCase(to, m.str(0)); });
    if (swapped != name) co_yield std::move(swapped);
  }
}

NameGenerator TokenSwapsBody(std::string name, std::string a, std::string b) {
  for (const auto& direction : Directions(a, b)) {
    const std::string& to = direction.second;
    const std::string source = std::string(lit::kTokenPatternPrefix) + Escape(direction.first) +
                               std::string(lit::kTokenPatternSuffix);
    const std::regex& re = CaseInsensitivePattern(source);
    std::string swapped = ReplaceEach(name, re, [&](const std::smatch& m) {
      const std::string whole = m.str(0);
      // ReplaceEach drops the whole match, so what the pattern captured in its two groups goes
      // back around the new token. A separator in the match does not disturb the test for uniform
      // case, since MatchCase skips non-letters there: "_LF_" still counts as upper case.
      return m.str(1) + PoseMirrorNames::MatchCase(to, TrimWhiteSpace(whole)) + m.str(2);
    });
    if (swapped != name) co_yield std::move(swapped);
  }
}

NameGenerator LetterSwapsBody(std::string name, char a, char b) {
  for (const auto& direction : Directions(a, b)) {
    const char to = direction.second;
    const std::string fromText = Escape(std::string_view(&direction.first, 1));
    for (std::string_view separator : lit::kLetterSeparators) {
      // The escaped separator is for the patterns only; the output gets the raw one, or a
      // backslash would end up in the name.
      const std::string escaped = Escape(separator);
      // Leading form: the letter is the first character of the match.
      {
        const std::regex& re =
            CaseInsensitivePattern(Format(lit::kLeadingLetterPattern, fromText, escaped));
        std::string swapped = ReplaceEach(name, re, [&](const std::smatch& m) {
          // The cast to unsigned char keeps a char above 127 from being sign-extended into a huge
          // code point. For a matched 'L' and to = 'r', MatchCharCase gives 'R'.
          const char32_t letter =
              PoseMirrorNames::MatchCharCase(static_cast<unsigned char>(to), FirstChar(m.str(0)));
          return Format(lit::kPairFormat, CharText(letter), separator);
        });
        if (swapped != name) co_yield std::move(swapped);
      }
      // Trailing form: the letter is the last character of the match.
      {
        const std::regex& re =
            CaseInsensitivePattern(Format(lit::kTrailingLetterPattern, escaped, fromText));
        std::string swapped = ReplaceEach(name, re, [&](const std::smatch& m) {
          const char32_t letter =
              PoseMirrorNames::MatchCharCase(static_cast<unsigned char>(to), LastChar(m.str(0)));
          return Format(lit::kPairFormat, separator, CharText(letter));
        });
        if (swapped != name) co_yield std::move(swapped);
      }
    }
  }
}

NameGenerator CamelSuffixSwapBody(std::string name) {
  if (name.empty()) co_return;
  const InvariantCase::Decoded last = InvariantCase::DecodeBefore(name, name.size());
  if (last.length >= name.size()) co_return;  // fewer than two characters
  const InvariantCase::Decoded prev = InvariantCase::DecodeBefore(name, name.size() - last.length);
  const char32_t c = last.codePoint;
  const bool sideLetter = last.valid && (c == U'L' || c == U'R' || c == U'l' || c == U'r');
  // The lower-case letter before it is what marks the final letter as a suffix: "HandL" gives
  // "HandR", while "HANDL" and "Arm.L" give nothing here.
  if (!sideLetter || !prev.valid || !InvariantCase::IsLower(prev.codePoint)) co_return;
  const bool wasLeft = c == U'L' || c == U'l';
  const bool upper = c == U'L' || c == U'R';
  const char other = wasLeft ? (upper ? lit::kRightLetterUpper : lit::kRightLetter)
                             : (upper ? lit::kLeftLetterUpper : lit::kLeftLetter);
  std::string candidate = name.substr(0, name.size() - last.length);
  candidate.push_back(other);
  if (candidate != name) co_yield std::move(candidate);
}

NameGenerator MirrorCandidatesBody(std::string name) {
  for (const std::string& s :
       PoseMirrorNames::WordSwaps(name, lit::kLeftMarker, lit::kRightMarker)) {
    co_yield s;
  }
  for (const std::string& s :
       PoseMirrorNames::TokenSwaps(name, lit::kShortLeftToken, lit::kShortRightToken)) {
    co_yield s;
  }
  for (const std::string& s :
       PoseMirrorNames::LetterSwaps(name, lit::kLeftLetter, lit::kRightLetter)) {
    co_yield s;
  }
  for (const std::string& s : PoseMirrorNames::CamelSuffixSwap(name)) co_yield s;
}

}  // namespace

// The lambda owns a copy of the name, so the sequence does not depend on the caller's view. It
// copies n into the coroutine instead of moving it, so each call of the lambda can start a fresh
// run.
NameSequence PoseMirrorNames::MirrorCandidates(std::string_view name) {
  return NameSequence([n = std::string(name)] { return MirrorCandidatesBody(n); });
}

NameSequence PoseMirrorNames::WordSwaps(std::string_view name, std::string_view a,
                                        std::string_view b) {
  return NameSequence([n = std::string(name), x = std::string(a), y = std::string(b)] {
    return WordSwapsBody(n, x, y);
  });
}

NameSequence PoseMirrorNames::TokenSwaps(std::string_view name, std::string_view a,
                                         std::string_view b) {
  return NameSequence([n = std::string(name), x = std::string(a), y = std::string(b)] {
    return TokenSwapsBody(n, x, y);
  });
}

NameSequence PoseMirrorNames::LetterSwaps(std::string_view name, char a, char b) {
  return NameSequence([n = std::string(name), a, b] { return LetterSwapsBody(n, a, b); });
}

NameSequence PoseMirrorNames::CamelSuffixSwap(std::string_view name) {
  return NameSequence([n = std::string(name)] { return CamelSuffixSwapBody(n); });
}

std::string PoseMirrorNames::MatchCase(std::string_view replacement, std::string_view model) {
  if (replacement.empty() || model.empty()) return std::string(replacement);
  bool allUpper = true;
  bool allLower = true;
  for (std::size_t i = 0; i < model.size();) {
    const InvariantCase::Decoded d = InvariantCase::DecodeAt(model, i);
    // Decoding must report a length of at least 1 for a malformed byte as well, or this loop would
    // not end.
    i += d.length;
    if (!d.valid || !InvariantCase::IsLetter(d.codePoint)) continue;
    if (!InvariantCase::IsUpper(d.codePoint)) allUpper = false;
    if (!InvariantCase::IsLower(d.codePoint)) allLower = false;
  }
  // Upper case is tested first, so a model without letters, which leaves both flags true, gives
  // upper case. A single capital does too: model "L" turns "Right" into "RIGHT".
  if (allUpper) return InvariantCase::ToUpper(replacement);
  if (allLower) return InvariantCase::ToLower(replacement);
  const InvariantCase::Decoded first = InvariantCase::DecodeAt(model, 0);
  if (!first.valid || !InvariantCase::IsLetter(first.codePoint)) return std::string(replacement);
  const InvariantCase::Decoded head = InvariantCase::DecodeAt(replacement, 0);
  const std::string_view rest = replacement.substr(head.length);
  std::string out;
  const bool upper = InvariantCase::IsUpper(first.codePoint);
  if (head.valid) {
    InvariantCase::AppendUtf8(out, upper ? InvariantCase::ToUpper(head.codePoint)
                                         : InvariantCase::ToLower(head.codePoint));
  } else {
    out.push_back(replacement[0]);
  }
  // Model "Left" makes "rIGHT" into "Right", as the rest is lowered; model "lEFT" makes "RightArm"
  // into "rightArm", as the rest is kept.
  out += upper ? InvariantCase::ToLower(rest) : std::string(rest);
  return out;
}

char32_t PoseMirrorNames::MatchCharCase(char32_t c, char32_t model) {
  return InvariantCase::IsUpper(model) ? InvariantCase::ToUpper(c) : InvariantCase::ToLower(c);
}

}  // namespace appweave
