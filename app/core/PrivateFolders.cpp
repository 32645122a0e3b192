/*
 * Creates private work folders and deletes folder trees relative to open descriptors rather than
 * by full path. DeleteTree splits its path into parent and name, opens the parent and passes both
 * to DeleteEntry. DeleteEntry unlinks a non-folder directly; for a folder it has DeleteContents
 * empty it depth first, then removes it. DeleteStaleWorkFolders picks entries by name, owner and
 * age and sends them through the same DeleteEntry. An entry that vanishes before it is inspected
 * or unlinked counts as gone, while other failures surface as IoError.
 */
#include "app/core/PrivateFolders.h"

#include "app/foundation/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"

namespace appweave::PrivateFolders {
namespace {

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

using Fd = FileDescriptor;

// Deletes the entries of the open folder dirFd (which it takes over), recursing into real folders
// only. shownPath names the folder in errors.
void DeleteContents(int dirFd, const std::string& shownPath) {
  // On success the stream owns dirFd and closedir closes it; on failure ownership stays here, so
  // the error path closes it by hand.
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    // Saved first because close may overwrite errno; the later error paths do the same before
    // closedir.
    const int error = errno;
    ::close(dirFd);
    throw IoError("cannot read the folder '" + shownPath + "': " + ErrorText(error));
  }
  // Names first, then deletion: removing entries while reading the stream may skip some.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // This descriptor belongs to the stream, so dir stays open until the loop ends and each exit has
  // to call closedir.
  const int fd = ::dirfd(dir);
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      const int error = errno;
      ::closedir(dir);
      throw IoError("cannot inspect '" + shownPath + "/" + name + "': " + ErrorText(error));
    }
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW together with O_DIRECTORY makes the open fail if the entry was swapped for a
      // link after fstatat saw a folder, so the recursion cannot leave the tree.
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        const int error = errno;
        ::closedir(dir);
        throw IoError("cannot open '" + shownPath + "/" + name + "': " + ErrorText(error));
      }
      try {
        DeleteContents(child, shownPath + "/" + name);
      } catch (...) {
        ::closedir(dir);
        throw;
      }
      // AT_REMOVEDIR removes only an empty folder, so the recursion must come first; an entry
      // added in the meantime makes this fail and throw.
      if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        const int error = errno;
        ::closedir(dir);
        throw IoError("cannot delete '" + shownPath + "/" + name + "': " + ErrorText(error));
      }
    } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      const int error = errno;
      ::closedir(dir);
      throw IoError("cannot delete '" + shownPath + "/" + name + "': " + ErrorText(error));
    }
  }
  ::closedir(dir);
}

// Deletes entry name of the open folder parentFd (a real folder: its contents, then itself; any
// other kind, links included: the entry itself).
void DeleteEntry(int parentFd, const std::string& name, const std::string& shownPath) {
  struct stat st {};
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    throw IoError("cannot inspect '" + shownPath + "': " + ErrorText(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(parentFd, name.c_str(), 0) != 0 && errno != ENOENT) {
      throw IoError("cannot delete '" + shownPath + "': " + ErrorText(errno));
    }
    return;
  }
  const int child = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (child < 0) throw IoError("cannot open '" + shownPath + "': " + ErrorText(errno));
  // DeleteContents takes over child and closes it, also when it throws, so no close follows here.
  DeleteContents(child, shownPath);
  if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    throw IoError("cannot delete '" + shownPath + "': " + ErrorText(errno));
  }
}

// Splits a path into parent folder and last name, dropping trailing slashes first so that the name
// is not lost. "/tmp/a/" gives {"/tmp", "a"}, "/a" gives {"/", "a"}, "a" gives {".", "a"}, and "/"
// gives an empty name, which DeleteTree refuses.
std::pair<std::string, std::string> SplitParent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return {".", trimmed};
  return {slash == 0 ? "/" : trimmed.substr(0, slash), trimmed.substr(slash + 1)};
}

// Plain ASCII ranges keep the answer independent of the locale.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Creation time of an entry where the file system keeps one, else its last status change.
std::chrono::system_clock::time_point BirthTime(int parentFd, const std::string& name, const struct stat& st) {
  struct statx sx {};
  // A successful statx does not mean a creation time was delivered; the returned mask has to say
  // so. Otherwise the status-change time is used, which moves forward when entries are added to
  // the folder, so it may look younger than it is.
  if (::statx(parentFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(sx.stx_btime.tv_sec) +
                                                 std::chrono::nanoseconds(sx.stx_btime.tv_nsec));
  }
  return std::chrono::system_clock::time_point(std::chrono::seconds(st.st_ctim.tv_sec) +
                                               std::chrono::nanoseconds(st.st_ctim.tv_nsec));
}

}  // namespace

std::string CreateWorkFolder(const std::string& parent, std::string_view prefix) {
  // mkdtemp requires the path to end in six X characters and overwrites them in place, so pattern
  // must be writable and holds the final path afterwards.
  std::string pattern = parent + "/" + std::string(prefix) + std::string(kRandomLength, 'X');
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw IoError("cannot create a work folder in '" + parent + "': " + ErrorText(errno));
  }
  return pattern;
}

// The length is checked first, so the rest after the prefix is exactly the random part: with
// prefix "ab-", "ab-x1Y2z3" (3 + 6 characters) matches, while "ab-x1Y2z" and "ab-x1Y2z_" do not.
bool MatchesWorkFolderName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kRandomLength || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size())) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

void DeleteTree(const std::string& path) {
  const auto [parent, name] = SplitParent(path);
  if (name.empty() || name == "." || name == "..") throw IoError("refused to delete '" + path + "'");
  const Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parentFd.get() < 0) {
    if (errno == ENOENT) return;
    throw IoError("cannot open '" + parent + "': " + ErrorText(errno));
  }
  DeleteEntry(parentFd.get(), name, path);
}

int DeleteStaleWorkFolders(const std::string& parent, std::string_view prefix,
                           std::chrono::system_clock::time_point olderThan,
                           const std::function<void(const std::string&, const std::string&)>& onError) {
  Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A parent that cannot be opened yields 0 without a call to onError.
  if (parentFd.get() < 0) return 0;
  std::vector<std::string> names;
  {
    // closedir closes the descriptor its stream was given, so the stream gets a duplicate and
    // parentFd stays usable for the checks and deletions below.
    DIR* dir = ::fdopendir(::dup(parentFd.get()));
    if (dir == nullptr) return 0;
    while (dirent* entry = ::readdir(dir)) {
      if (MatchesWorkFolderName(entry->d_name, prefix)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
  }
  int deleted = 0;
  for (const std::string& name : names) {
    const std::string shown = parent + "/" + name;
    struct stat st {};
    if (::fstatat(parentFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Only real folders of this user: a link or someone else's folder of the same name is left.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // A folder created exactly at olderThan is kept.
    if (BirthTime(parentFd.get(), name, st) >= olderThan) continue;
    try {
      DeleteEntry(parentFd.get(), name, shown);
      // Reached only when DeleteEntry did not throw; a folder that disappeared by itself since the
      // check is counted too.
      ++deleted;
    } catch (const std::exception& e) {
      if (onError) onError(shown, e.what());
    }
  }
  return deleted;
}

}  // namespace appweave::PrivateFolders
