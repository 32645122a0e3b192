/*
 * Turns paths and user-given names into forms the workspace can store, and checks them on the way
 * back. Containment is decided in two steps, first resolving links in the existing part of a path
 * and then comparing whole path parts; ResolveRelative, IsInside and DeletePaths share that test.
 * Name checks decode UTF-8 one code point at a time, and ValidateName and ToSafeFileName use the
 * same character and reserved-name rules, one to refuse a name and the other to repair it.
 */
#include "app/core/StoragePathRules.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <regex>
#include <system_error>

#include "app/core/CoreTexts.h"
#include "app/core/PrivateFolders.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"

namespace appweave::StoragePaths {
namespace {

namespace fs = std::filesystem;

// The next code point of text at pos (advancing pos); false for malformed UTF-8.
bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Callers must pass a pos below text.size(), as both name loops do.
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  if (lead < 0x80) {
    out = lead;
    length = 1;
  } else if ((lead & 0xE0) == 0xC0) {
    out = lead & 0x1F;
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    out = lead & 0x0F;
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    out = lead & 0x07;
    length = 4;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (pos + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    // Each following byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 3 * 64 + 41 = 233,
    // U+00E9.
    out = (out << 6) | (byte(pos + i) & 0x3F);
  }
  // Overlong forms and surrogates are malformed.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // The minimum is looked up by sequence length. The bytes 0xC0 0xAF decode to 0x2F, below the
  // two-byte minimum of 0x80, so a '/' cannot be written in a longer form.
  if (out < kMinimum[length] || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return false;
  // pos moves only on success; a caller that carries on after a failure must advance it itself.
  pos += length;
  return true;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const std::regex& ReservedNames() {
  static const std::regex pattern{std::string(CoreTexts::kReservedNamePattern)};
  return pattern;
}

// Whether the part before the first dot, trailing spaces removed and upper-cased, is reserved.
bool IsReservedName(std::string_view name) {
  // A name without a dot is taken whole, as find then returns npos. "aux .txt" is tested as "AUX".
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return std::regex_match(stem, ReservedNames());
}

// The real path of the existing part of path, with the rest appended lexically.
fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return fs::absolute(path, ec).lexically_normal();
  return resolved;
}

// Whether inner lies below outer (both normalised; equal paths do not count).
bool IsBelow(const fs::path& outer, const fs::path& inner) {
  // Comparing parts avoids the error of a plain prefix test: from /w, the path /work is "../work"
  // and lies outside, while /w/a is "a" and lies below. An empty result means the two share no
  // root.
  const fs::path relative = inner.lexically_relative(outer);
  if (relative.empty() || relative == ".") return false;
  return *relative.begin() != "..";
}

}  // namespace

std::string MakeRelative(const std::string& base, const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec).lexically_normal();
  const fs::path root = fs::absolute(base, ec).lexically_normal();
  const fs::path relative = full.lexically_relative(root);
  // A path beside base comes back with ".." parts, for example "../x", and ResolveRelative refuses
  // such a text.
  std::string text = relative.empty() ? full.string() : relative.generic_string();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::string ResolveRelative(const std::string& root, std::string_view relative) {
  std::string cleaned(relative);
  // Converted before the checks, so that "..\x" is split into parts and its ".." is found on
  // platforms where '\' is no separator.
  std::replace(cleaned.begin(), cleaned.end(), '\\', '/');
  if (!cleaned.empty() && cleaned.front() == '/') {
    throw InvalidDataError(std::string(CoreTexts::kPathOutsideWorkspace) + cleaned);
  }
  for (const fs::path& part : fs::path(cleaned)) {
    // Whole parts are compared, so a name such as "a..b" is accepted.
    if (part == "..") throw InvalidDataError(std::string(CoreTexts::kPathOutsideWorkspace) + cleaned);
  }
  const fs::path joined = (fs::path(root) / cleaned).lexically_normal();
  // Must come before the containment test, which does not count the root as inside itself.
  if (cleaned.empty()) return root;
  // A link inside the workspace could still lead out of it.
  if (!IsBelow(Resolved(root), Resolved(joined))) {
    throw InvalidDataError(std::string(CoreTexts::kPathOutsideWorkspace) + cleaned);
  }
  // The caller gets the joined path, not the resolved one, so links keep their own names. A
  // trailing slash is dropped: "a/" under /w gives /w/a.
  std::string text = joined.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string ResolveRelative(const Workspace& workspace, std::string_view relative) {
  return ResolveRelative(workspace.Root, relative);
}

bool IsInside(const std::string& root, const std::string& path) { return IsBelow(Resolved(root), Resolved(path)); }

std::string FlattenPath(std::string_view text) {
  std::string out(text);
  // Not reversible: "a/b" and "a_b" both give "a_b".
  std::replace(out.begin(), out.end(), '/', '_');
  return out;
}

std::string MakeTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char year[8];
  // tm_year counts from 1900, so 105 gives 2005 and then "05".
  std::snprintf(year, sizeof year, "%02d", (utc.tm_year + 1900) % 100);
  char rest[64];
  const std::string pattern(CoreTexts::kTimeStampPattern);
  const std::size_t n = std::strftime(rest, sizeof rest, pattern.c_str(), &utc);
  return std::string(year) + std::string(rest, n);
}

std::string UniqueNameCandidate(const std::string& name, int n) {
  return name + std::string(CoreTexts::kUniqueNameOpen) + std::to_string(n) + std::string(CoreTexts::kUniqueNameClose);
}

std::string MakeUniqueName(const std::string& name, const std::vector<std::string>& existing) {
  const auto taken = [&](const std::string& candidate) {
    return std::find(existing.begin(), existing.end(), candidate) != existing.end();
  };
  // Names are compared exactly, including case. With "Take" and "Take (1)" present, "Take" becomes
  // "Take (2)"; the search ends because the list is finite.
  if (!taken(name)) return name;
  for (int n = 1;; ++n) {
    std::string candidate = UniqueNameCandidate(name, n);
    if (!taken(candidate)) return candidate;
  }
}

bool IsValidNameChar(char32_t character) {
  if (IsControl(character)) return false;
  // The range test must come first, since the cast keeps only the low byte: U+012F would become
  // 0x2F and be mistaken for '/'.
  return character > 0x7F || CoreTexts::kInvalidNameChars.find(static_cast<char>(character)) == std::string_view::npos;
}

std::string ValidateName(std::string_view name) {
  // Also true for an empty name, which therefore counts as missing. The first check that fails
  // decides the message.
  if (std::all_of(name.begin(), name.end(), IsWhiteSpace)) return std::string(CoreTexts::kNameMissing);
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c = 0;
    if (!NextCodePoint(name, pos, c) || !IsValidNameChar(c)) return std::string(CoreTexts::kNameInvalidChars);
  }
  if (name.ends_with(CoreTexts::kBadNameEndingA) || name.ends_with(CoreTexts::kBadNameEndingB)) {
    return std::string(CoreTexts::kNameBadEnding);
  }
  if (IsReservedName(name)) return std::string(CoreTexts::kNameReserved);
  return std::string();
}

std::string ToSafeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    char32_t c = 0;
    if (!NextCodePoint(name, pos, c)) {
      out.push_back('_');
      // Decoding resumes one byte further on, so each undecodable byte gives one '_': a lone 0xE2
      // 0x82 becomes "__".
      pos = start + 1;
      continue;
    }
    if (!IsValidNameChar(c)) {
      out.push_back('_');
    } else {
      out.append(name.substr(start, pos - start));
    }
  }
  // ".." never survives as a path part, and a name may not end in a dot or a space.
  for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out[at] = '_';
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  // Tested after the trimming, which can use up the whole name: "." ends here, while ".." has
  // already become "_." and then "_".
  if (out.empty()) return std::string(CoreTexts::kFallbackFileName);
  if (IsReservedName(out)) out.insert(out.begin(), '_');
  return out;
}

std::vector<std::pair<std::string, std::string>> DeletePaths(const Workspace& workspace,
                                                             const std::vector<std::string>& paths) {
  std::vector<std::pair<std::string, std::string>> failures;
  for (const std::string& path : paths) {
    // The try block is inside the loop, so one failure does not stop the remaining deletions.
    try {
      // The entry itself is not resolved: a link inside the workspace is deleted as a link.
      const fs::path entry = fs::absolute(path).lexically_normal();
      // Only the parent is resolved. With /w/l a link to /x, deleting /w/l passes as an entry of
      // /w, but /w/l/f resolves to /x/f and is refused.
      if (!IsBelow(Resolved(workspace.Root), Resolved(entry.parent_path()) / entry.filename())) {
        throw IoError(std::string(CoreTexts::kDeleteOutsideWorkspace) + ": " + path);
      }
      PrivateFolders::DeleteTree(entry.string());
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
      failures.emplace_back(path, e.what());
    }
  }
  return failures;
}

}  // namespace appweave::StoragePaths
