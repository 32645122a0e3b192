// `NamedPattern`: a compiled regular expression (PCRE2, UTF-8) whose named groups are read after a
// match. Every match runs under fixed limits (match steps, backtracking depth, working memory), so
// no text, however it is made, can make one match take long or use much memory. Texts that are not
// valid UTF-8 are matched as far as they are valid. The compiled pattern is immutable: any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace appweave {

class NamedPattern {
 public:
  struct Options {
    bool IgnoreCase = false;
    // ^ and $ match at every line's start and end.
    bool MultiLine = false;
    // Only named groups capture.
    bool ExplicitCapture = false;
    // White space and #-comments in the pattern are not part of it.
    bool IgnorePatternWhitespace = false;
  };

  // Most steps one match may take, and how deep it may backtrack.
  static constexpr std::uint32_t kMatchLimit = 1'000'000;
  static constexpr std::uint32_t kDepthLimit = 10'000;
  // Most working memory of one match (KiB).
  static constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

  // Compiles the pattern; throws std::invalid_argument with the position and reason when it is
  // not a valid pattern (a fault of the program, not of its input).
  NamedPattern(std::string_view pattern, Options options);
  ~NamedPattern();
  NamedPattern(NamedPattern&&) noexcept;
  NamedPattern& operator=(NamedPattern&&) noexcept;

  // The named groups of the first match in text: each group that took part, by name, with the
  // text it matched. nullopt when the pattern does not match. Throws InvalidDataError when the
  // match ran into one of the limits.
  std::optional<std::map<std::string, std::string>> Match(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace appweave
