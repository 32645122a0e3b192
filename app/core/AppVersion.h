// `AppVersion`: a version number major.minor.patch with an optional fourth build number, parsed
// from text, shown and ordered. A version without a build number sorts before the same version
// with any build number (build 0 included). A value type; thread-safe.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace appweave {

struct AppVersion {
  std::int32_t Major = 0;
  std::int32_t Minor = 0;
  std::int32_t Patch = 0;
  std::optional<std::int32_t> Build;  // absent when the text had no fourth number

  // The version in text (see AppVersionPattern in CoreTexts.h). Text that does not match gives
  // 0.0.0; a matching number that does not fit an int32 throws std::out_of_range.
  static AppVersion Parse(std::string_view text);
  // Parse without exceptions: false (and out = 0.0.0) for no match or a number out of range.
  static bool TryParse(std::string_view text, AppVersion& out);
  // The regular-expression match of the version pattern against the whole text.
  static bool Match(std::string_view text, std::match_results<std::string_view::const_iterator>& match);

  // "1.2.3", or "1.2.3.4" with a build number.
  std::string ToString() const;
  // "1.2.3 (build 4)", or "1.2.3 (no build)".
  std::string ToFullString() const;

  // Major, minor, patch in turn; then no build < any build, two builds by value.
  int CompareTo(const AppVersion& other) const;
  bool Equals(const AppVersion& other) const { return CompareTo(other) == 0; }
  std::size_t GetHashCode() const;

  friend bool operator==(const AppVersion& a, const AppVersion& b) { return a.CompareTo(b) == 0; }
  friend std::strong_ordering operator<=>(const AppVersion& a, const AppVersion& b) {
    return a.CompareTo(b) <=> 0;
  }
};

}  // namespace appweave
