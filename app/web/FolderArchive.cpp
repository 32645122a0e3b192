#include "app/web/FolderArchive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/foundation/FileDescriptor.h"

namespace appweave::FolderArchive {

namespace {

[[noreturn]] void Fail(const std::string& what, int code) {
  throw IoError("archive: " + what + ": " + std::strerror(code));
}

// The names of the regular files directly in the folder (links and folders left out).
std::vector<std::string> RegularFiles(int folder) {
  const int listing = ::dup(folder);
  if (listing < 0) Fail("cannot read the folder", errno);
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    const int code = errno;
    ::close(listing);
    Fail("cannot read the folder", code);
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

// The 22-byte end record of a zip archive without entries (libzip writes no file for an archive
// without entries).
void WriteEmpty(const std::filesystem::path& archive) {
  static constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};
  FileDescriptor file(::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) Fail("cannot create " + archive.string(), errno);
  if (::write(file.get(), kEmptyZip, sizeof kEmptyZip) != static_cast<ssize_t>(sizeof kEmptyZip)) {
    Fail("cannot write " + archive.string(), errno);
  }
}

// Packs the named files of the open folder into a new archive at `archive` (libzip writes it
// through a temporary file of its own that takes the umask's mode, hence the private folder
// around it).
void WriteEntries(int dir, const std::vector<std::string>& names, const std::filesystem::path& archive) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (zip == nullptr) {
    zip_error_t detail;
    zip_error_init_with_code(&detail, error);
    const std::string text = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    throw IoError("archive: cannot create " + archive.string() + ": " + text);
  }
  const auto abandon = [&](const std::string& what) {
    const std::string text = zip_strerror(zip);
    zip_discard(zip);
    throw IoError("archive: " + what + ": " + text);
  };
  for (const std::string& name : names) {
    // Read through a descriptor opened without following links; libzip reads it when it closes.
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      const int code = errno;
      zip_discard(zip);
      Fail("cannot open " + name, code);
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
      ::close(fd);
      abandon("cannot read " + name);
    }
    zip_source_t* source = zip_source_filep(zip, file, 0, -1);
    if (source == nullptr) {
      std::fclose(file);
      abandon("cannot read " + name);
    }
    if (zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
      zip_source_free(source);
      abandon("cannot add " + name);
    }
  }
  if (zip_close(zip) != 0) abandon("cannot write " + archive.string());
}

// A folder of our own (0700) beside the archive, removed with whatever it holds when it goes.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::filesystem::path& archive) {
    std::string pattern = (archive.parent_path() / ("." + archive.filename().string() + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create a folder beside " + archive.string(), errno);
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Moves the finished archive to its place, never over a file that is there.
void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) Fail("cannot create " + to.string(), errno);
  // A file system without the no-replace rename: a hard link refuses an existing name as well.
  if (::link(from.c_str(), to.c_str()) != 0) Fail("cannot create " + to.string(), errno);
}

}  // namespace

void Write(const std::filesystem::path& folder, const std::filesystem::path& archive) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) Fail("cannot open " + folder.string(), errno);
  const std::vector<std::string> names = RegularFiles(dir.get());
  // Support archives hold logs: no other local user may read one, not even while it is written,
  // whatever the process's umask.
  const PrivateFolder staging(std::filesystem::absolute(archive));
  const std::filesystem::path staged = staging.path() / archive.filename();
  if (names.empty()) {
    WriteEmpty(staged);
  } else {
    WriteEntries(dir.get(), names, staged);
  }
  if (::chmod(staged.c_str(), 0600) != 0) Fail("cannot protect " + staged.string(), errno);
  MoveIntoPlace(staged, archive);
}

}  // namespace appweave::FolderArchive
