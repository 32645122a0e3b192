/*
 * Turns version text into numbers that can be ordered, hashed and printed. Parse and TryParse
 * share one pattern through Match: groups 1 to 3 are the required numbers, group 4 the optional
 * build. A missing build stays distinct from build 0 throughout.
 */
#include "app/core/AppVersion.h"

#include <charconv>
#include <functional>
#include <stdexcept>

#include "app/core/CoreTexts.h"

namespace appweave {
namespace {

using MatchResults = std::match_results<std::string_view::const_iterator>;

const std::regex& Pattern() {
  // Compiled once, on first use; the language makes this initialization thread-safe.
  static const std::regex pattern(std::string(CoreTexts::kVersionPattern), std::regex::ECMAScript);
  return pattern;
}

// The decimal number of a matched group; false when it does not fit an int32.
template <class Sub>
bool ToInt(const Sub& group, std::int32_t& out) {
  // from_chars takes raw pointers, so the group must have matched at least one character before it
  // is dereferenced here.
  const char* first = &*group.first;
  const char* last = first + group.length();
  const auto result = std::from_chars(first, last, out);
  return result.ec == std::errc() && result.ptr == last;
}

}  // namespace

// The match holds iterators into text, so the characters must outlive it.
bool AppVersion::Match(std::string_view text, MatchResults& match) {
  return std::regex_search(text.begin(), text.end(), match, Pattern());
}

bool AppVersion::TryParse(std::string_view text, AppVersion& out) {
  // Cleared first and assigned again only after every number has converted, so a failure never
  // leaves a half-filled version.
  out = AppVersion{};
  MatchResults m;
  if (!Match(text, m)) return false;
  AppVersion v;
  if (!ToInt(m[1], v.Major) || !ToInt(m[2], v.Minor) || !ToInt(m[3], v.Patch)) return false;
  if (m[4].matched) {
    std::int32_t build = 0;
    if (!ToInt(m[4], build)) return false;
    v.Build = build;
  }
  out = v;
  return true;
}

AppVersion AppVersion::Parse(std::string_view text) {
  MatchResults m;
  // Matching separately first tells the two failures apart: unmatched text gives 0.0.0, while a
  // matched number such as 2147483648 makes TryParse fail and throws below.
  if (!Match(text, m)) return AppVersion{};
  AppVersion v;
  if (!TryParse(text, v)) {
    // Only a number beyond int32 gets here: the pattern admits digits only.
    throw std::out_of_range("AppVersion: a number of '" + std::string(text) + "' does not fit 32 bits");
  }
  return v;
}

std::string AppVersion::ToString() const {
  std::string text = std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch);
  if (Build) text += "." + std::to_string(*Build);
  return text;
}

std::string AppVersion::ToFullString() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch) + " (" +
         (Build ? "build " + std::to_string(*Build) : std::string(CoreTexts::kVersionNoBuild)) + ")";
}

int AppVersion::CompareTo(const AppVersion& other) const {
  // Comparing instead of subtracting cannot overflow, whatever the public fields hold.
  const auto cmp = [](std::int32_t a, std::int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (Major != other.Major) return cmp(Major, other.Major);
  if (Minor != other.Minor) return cmp(Minor, other.Minor);
  if (Patch != other.Patch) return cmp(Patch, other.Patch);
  if (!Build) return other.Build ? -1 : 0;
  if (!other.Build) return 1;
  return cmp(*Build, *other.Build);
}

std::size_t AppVersion::GetHashCode() const {
  std::size_t h = std::hash<std::int32_t>{}(Major);
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::int32_t>{}(Minor));
  mix(std::hash<std::int32_t>{}(Patch));
  // Where std::hash returns the integer itself, adding 1 keeps build 0 (mixed as 1) apart from no
  // build (mixed as 0).
  mix(Build ? std::hash<std::int32_t>{}(*Build) + 1 : 0);
  return h;
}

}  // namespace appweave
