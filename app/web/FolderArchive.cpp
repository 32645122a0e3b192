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
    const int code = errno;
    ::unlink(archive.c_str());
    Fail("cannot write " + archive.string(), code);
  }
}

}  // namespace

void Write(const std::filesystem::path& folder, const std::filesystem::path& archive) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) Fail("cannot open " + folder.string(), errno);
  const std::vector<std::string> names = RegularFiles(dir.get());
  if (names.empty()) return WriteEmpty(archive);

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
    const int fd = ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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

}  // namespace appweave::FolderArchive
