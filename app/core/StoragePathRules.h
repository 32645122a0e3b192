// The workspace's path and naming rules, as members of `StoragePaths` (the foundation holds its
// folder helper): root-relative paths in both directions, unique names, name validation, file
// names made from user-given names, time stamps, and deleting chosen paths.
//
// Records store paths relative to the workspace root with '/' separators. A stored path comes
// from a file that anyone may edit, so resolving one is checked: a rooted path, a ".." part, or a
// path whose existing part resolves (links followed) outside the root's real path is refused with
// InvalidDataError. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace appweave {
class Workspace;
}  // namespace appweave

namespace appweave::StoragePaths {

// The path of `path` relative to `base` ('/' separators, no leading separator); `path` itself
// when it shares no root with base.
std::string MakeRelative(const std::string& base, const std::string& path);
// The absolute path of a root-relative path (either slash accepted). Empty gives the root.
// Throws InvalidDataError for a rooted path, a ".." part, or a path that resolves outside the
// workspace root (through a link, for example).
std::string ResolveRelative(const Workspace& workspace, std::string_view relative);
std::string ResolveRelative(const std::string& root, std::string_view relative);
// Whether path (absolute) lies strictly inside root once both are resolved (links followed for
// the parts that exist).
bool IsInside(const std::string& root, const std::string& path);
// Every '/' replaced by '_'.
std::string FlattenPath(std::string_view text);
// The current UTC time: two-digit year, then the fixed pattern (month, day, hour, minute, second).
std::string MakeTimeStamp();
// name when existing lacks it; else the first "name (n)", n = 1, 2, ... that it lacks.
std::string MakeUniqueName(const std::string& name, const std::vector<std::string>& existing);
// The candidate MakeUniqueName tries for counter n.
std::string UniqueNameCandidate(const std::string& name, int n);
// False for control characters (Unicode category Cc) and the invalid-character set.
bool IsValidNameChar(char32_t character);
// A user-facing message for an unusable name, or the empty text (see StoragePathRules.cpp for
// the order of the checks). Malformed UTF-8 counts as invalid characters.
std::string ValidateName(std::string_view name);
// A name made safe as one file or folder name: separators, control characters and the invalid
// set become '_', ".." runs are broken up, trailing dots and spaces dropped, a reserved device
// name gets a '_' prefix, and an empty result becomes the fallback name. Usable names come back
// unchanged.
std::string ToSafeFileName(std::string_view name);

// Deletes each path that lies inside the workspace root: a folder with everything below it
// (links are removed, never followed), else a file. Returns (path, message) for each failure,
// including paths outside the root; a missing file is no failure.
std::vector<std::pair<std::string, std::string>> DeletePaths(const Workspace& workspace,
                                                             const std::vector<std::string>& paths);

}  // namespace appweave::StoragePaths
