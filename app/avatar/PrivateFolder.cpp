/*
 * Makes private folders and new files, and deletes whole trees, turning failed system calls into
 * IoError through Fail. RemoveTree opens a folder and hands the descriptor to EmptyAt, which calls
 * itself for each subfolder; a folder is removed by whoever asked for it to be emptied.
 */
#include "app/avatar/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/foundation/Errors.h"

namespace appweave::PrivateFolder {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw IoError(what + ": " + std::strerror(errno)); }

// Empties the folder open as dirFd (which this call closes) through descriptors only.
void EmptyAt(int dirFd, const std::string& shownPath) {
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    Fail("'" + shownPath + "' cannot be listed");
  }
  // The names are collected first, so that no entry is removed while the listing is still being
  // read.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    struct stat info {};
    // An entry that cannot be examined is skipped; if it is still there, removing the folder above
    // it fails later because that folder is not empty. A link to a folder is seen as a link and
    // takes the unlink branch.
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        ::closedir(dir);
        Fail("'" + shownPath + "/" + name + "' cannot be opened");
      }
      EmptyAt(child, shownPath + "/" + name);
      if (::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) {
        ::closedir(dir);
        Fail("'" + shownPath + "/" + name + "' cannot be removed");
      }
    } else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0) {
      ::closedir(dir);
      Fail("'" + shownPath + "/" + name + "' cannot be removed");
    }
  }
  ::closedir(dir);
}

}  // namespace

void Ensure(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return;
  if (errno != EEXIST) Fail("'" + path + "' cannot be made");
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) Fail("'" + path + "' cannot be checked");
  // 022 covers the write bits of group and others: mode 0755 passes, while 0775 leaves 020 and is
  // refused.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    // No system call has failed at this point, so errno is set by hand to give Fail a reason to
    // print.
    errno = EPERM;
    Fail("'" + path + "' is not a private folder of this user");
  }
}

std::string MakeFresh(const std::string& parent, std::string_view pattern) {
  // mkdtemp overwrites the X characters in place, so it needs this writable copy, which then holds
  // the final name.
  std::string path = parent + "/" + std::string(pattern);
  if (::mkdtemp(path.data()) == nullptr) Fail("a folder cannot be made in '" + parent + "'");
  return path;
}

int CreateExclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail("'" + path + "' cannot be created");
  return fd;
}

void RemoveTree(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    Fail("'" + path + "' cannot be checked");
  }
  if (S_ISDIR(info.st_mode)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) Fail("'" + path + "' cannot be opened");
    EmptyAt(fd, path);
    if (::rmdir(path.c_str()) != 0) Fail("'" + path + "' cannot be removed");
  } else if (::unlink(path.c_str()) != 0) {
    Fail("'" + path + "' cannot be removed");
  }
}

}  // namespace appweave::PrivateFolder
