// BoneNameMatcher::NormalizeName: the canonical form in which bone names are compared.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/BoneNameMatcher.h"
#include "app/avatar/InvariantCase.h"
#include "app/avatar/NameText.h"
#include "app/avatar/data/BoneNameLiterals.h"

namespace appweave {

namespace {

namespace lit = BoneNameLiterals;

using name_text::ReplaceAll;
using name_text::Split;

bool IsNumberWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True when s is a 32-bit signed integer as numbers are written in invariant text: optional
// white space around it, an optional '+' or '-', at least one decimal digit, a value within the
// 32-bit range.
bool ParsesAsInt32(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsNumberWhiteSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t firstDigit = i;
  // The magnitude, saturated just past the largest one allowed, so long runs of digits cannot
  // overflow.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (value <= limit) value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (i == firstDigit || value > limit) return false;
  while (i < s.size() && IsNumberWhiteSpace(s[i])) ++i;
  return i == s.size();
}

}  // namespace

std::string BoneNameMatcher::NormalizeName(std::string_view input) {
  std::string name(input);
  // 1. Every separator becomes the joiner.
  for (std::string_view separator : lit::kSeparators) {
    name = ReplaceAll(name, separator, lit::kJoiner);
  }
  // 2. Known prefixes, each tried once on what the earlier ones left.
  for (std::string_view prefix : lit::kPrefixes) {
    if (!std::string_view(name).starts_with(prefix)) continue;
    name.erase(0, prefix.size());
    if (prefix.find(lit::kSidePrefixMarker) != std::string_view::npos) {
      name.insert(0, lit::kSidePrefixReplacement);
    }
  }
  // 3. A numbered name ("12_Hips_x") keeps its second piece.
  {
    const std::vector<std::string_view> pieces = Split(name, '_');
    if (pieces.size() >= 2 && ParsesAsInt32(pieces[0])) name = std::string(pieces[1]);
  }
  // 4. A quoted name keeps the text between its first two quotation marks.
  {
    const std::vector<std::string_view> pieces = Split(name, '"');
    if (pieces.size() >= 4) name = std::string(pieces[1]);
  }
  // 5. A namespaced name keeps everything after its first ':', without the later colons.
  if (name.find(lit::kNamespaceMarker) != std::string::npos) {
    const std::vector<std::string_view> pieces = Split(name, ':');
    std::string rest;
    for (std::size_t k = 1; k < pieces.size(); ++k) rest.append(pieces[k]);
    name = std::move(rest);
  }
  // 6. Joint suffixes: the short one, then the long one.
  if (std::string_view(name).ends_with(lit::kShortSuffix)) {
    name.erase(name.size() - lit::kShortSuffix.size());
  }
  if (std::string_view(name).ends_with(lit::kLongSuffix)) {
    name.erase(name.size() - lit::kLongSuffix.size());
  }
  // 7. Lower case by the invariant rules.
  return InvariantCase::ToLower(name);
}

}  // namespace appweave
