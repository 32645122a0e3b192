#include "app/web/ServiceFileBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/core/Guid.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/FileDescriptor.h"
#include "app/web/FolderArchive.h"
#include "platform/engine/base/Debug.h"

namespace appweave::ServiceFileBundle {

namespace {

namespace fs = std::filesystem;

// Completes the result with nullopt when the run ends (or is dropped) without having completed it.
struct CompleteOnExit {
  std::shared_ptr<ServiceHost::UploadResult> Result;
  ~CompleteOnExit() {
    if (Result && !Result->IsDone()) Result->SetResult(std::nullopt);
  }
};

struct WorkState {
  fs::path WorkFolder;
  fs::path Archive;
  // The work folder, open: files are created inside it by name, never through a path.
  std::unique_ptr<FileDescriptor> Folder;
};

[[noreturn]] void FailIo(const std::string& what, int code) { throw IoError(what + ": " + std::strerror(code)); }

WorkState Prepare(const Options& options) {
  const fs::path temporary = options.TemporaryFolder.empty() ? fs::temp_directory_path() : options.TemporaryFolder;
  const std::string guid = Guid::NewCompactText();
  WorkState run;
  run.WorkFolder = fs::absolute(temporary / (std::string(kWorkFolderPrefix) + guid)).lexically_normal();
  run.Archive = fs::absolute(temporary / (std::string(kArchivePrefix) + guid + std::string(kArchiveSuffix)));
  // Created here, for this run only: an existing folder of that name is not taken over.
  if (::mkdir(run.WorkFolder.c_str(), 0700) != 0) FailIo("cannot create " + run.WorkFolder.string(), errno);
  run.Folder = std::make_unique<FileDescriptor>(
      ::open(run.WorkFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (run.Folder->get() < 0) FailIo("cannot open " + run.WorkFolder.string(), errno);
  return run;
}

// The entries to fetch, or a failure when the listing could not be fetched.
std::vector<ServiceFileEntry> Select(const ServiceRequestOutcome& outcome, std::vector<ServiceFileEntry> files) {
  if (!outcome.IsSuccess()) throw IoError("diagnostics archive: the service's file list could not be fetched");
  return SelectNewest(std::move(files));
}

// Writes the fetched file under the name the listing gave (never the one a reply carries).
void Store(const WorkState& run, const std::string& name, const ServiceFileEndpoint& file,
           const ServiceRequestOutcome& outcome) {
  if (!outcome.IsSuccess()) throw IoError("diagnostics archive: cannot fetch the service file \"" + name + "\"");
  const fs::path path = (run.WorkFolder / name).lexically_normal();
  if (path.parent_path() != run.WorkFolder) {
    throw InvalidDataError("diagnostics archive: a service file name leaves the work folder");
  }
  // A repeated name replaces its file; a link in its place is refused, not followed.
  FileDescriptor out(::openat(run.Folder->get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) FailIo("cannot create " + path.string(), errno);
  const char* data = file.Content.data();
  std::size_t left = file.Content.size();
  while (left > 0) {
    const ssize_t written = ::write(out.get(), data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) FailIo("cannot write " + path.string(), errno);
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Runs one step of the run; a failure is logged as an exception and ends the run (false).
template <typename Step>
bool Attempt(Step&& step) {
  try {
    step();
    return true;
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
    return false;
  }
}

}  // namespace

std::vector<ServiceFileEntry> SelectNewest(std::vector<ServiceFileEntry> files) {
  for (const ServiceFileEntry& entry : files) {
    if (IsUnsafeName(entry.Name)) throw InvalidDataError("diagnostics archive: the service lists an unsafe file name");
  }
  std::stable_sort(files.begin(), files.end(), [](const ServiceFileEntry& a, const ServiceFileEntry& b) {
    if (a.SortKey != b.SortKey) return a.SortKey > b.SortKey;
    return a.Name > b.Name;
  });
  if (files.size() > kMaxFiles) files.resize(kMaxFiles);
  return files;
}

bool IsUnsafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return true;
  if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); })) return true;
  // A rooted path ("/x", "\\x", "C:x") is caught by its separator or colon.
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (std::strchr("/\\:*?\"<>|", c) != nullptr) return true;
  }
  return false;
}

engine::IEnumerator Run(std::shared_ptr<ServiceHost::UploadResult> result, Options options) {
  CompleteOnExit completion{result};
  WorkState run;
  if (!Attempt([&] { run = Prepare(options); })) co_return;

  ServiceFileListEndpoint listing;
  ServiceRequestOutcome listed;
  co_yield LocalServiceEndpoint::SendGet(&listing, listed);
  std::vector<ServiceFileEntry> kept;
  if (!Attempt([&] { kept = Select(listed, std::move(listing.Files)); })) co_return;

  for (const ServiceFileEntry& entry : kept) {
    ServiceFileEndpoint file(entry.Name);
    ServiceRequestOutcome fetched;
    co_yield LocalServiceEndpoint::SendGet(&file, fetched);
    if (!Attempt([&] { Store(run, entry.Name, file, fetched); })) co_return;
  }

  if (!Attempt([&] { FolderArchive::Write(run.WorkFolder, run.Archive); })) co_return;
  if (result) result->SetResult(run.Archive.string());
}

}  // namespace appweave::ServiceFileBundle
