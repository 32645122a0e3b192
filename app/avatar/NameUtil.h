// `NameUtil`: makes a list of object names safe (no namespace, no characters that break node
// paths or file names) and unique. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace appweave {

class NameUtil {
 public:
  NameUtil() = delete;

  // Rewrites names in place so that every name is safe and no two are equal (ordinal) or equal
  // to `reserved`. Each name is first made safe (SanitizeName, spaces replaced by '-'), so names
  // that only differ in what sanitising removes ("ns:Hips" and "Hips") still end up distinct.
  // Then, in list order: the placeholder name becomes the generated prefix followed by a
  // counter; a name already taken, or equal to `reserved`, gets the counter's digits appended
  // (the first such candidate that is neither taken nor `reserved`).
  // One counter, starting at 1, serves the whole pass and only grows: A, A, B, B gives A, A1, B,
  // B2.
  static void MakeUniqueNames(std::vector<std::string>& names, std::string_view reserved);

  // The part after the last ':' (the whole name when it has none), with each of the unsafe
  // characters ('/', '\', '|', '"', '*') replaced by '_'.
  static std::string SanitizeName(std::string_view name);
};

}  // namespace appweave
