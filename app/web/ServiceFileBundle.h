// `ServiceFileBundle`: collects the newest diagnostics files the local tracking service offers and
// packs them into one zip archive in the temporary folder, for support. The service host's
// starter runs it:
//
//   auto result = ServiceHost::StartFolderUpload(host, [](auto r) { return ServiceFileBundle::Run(r); });
//   ... once result->IsDone(): result->Value() is the archive's path, or nullopt on failure.
//
// One run: a new work folder of its own (mode 0700) in the temporary folder; the listing; every
// name checked (one unsafe name anywhere refuses the whole run before any fetch); the 10 files with
// the largest sort keys (then names, descending) fetched one after another and written into the
// folder (never through a link; a repeated name replaces its file); the folder zipped next to it.
// A file is at most the file endpoint's reply cap (kMaxFileReplyBytes), so a run writes at most
// kMaxFiles of those. The first failure ends the run: it is logged as an exception and the result
// is nullopt. The work folder stays in every case. Main thread, as a routine on a behaviour.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/core/seams/LocalServiceEndpoints.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave::ServiceFileBundle {

// Files packed at most.
inline constexpr std::size_t kMaxFiles = 10;
// Names in the temporary folder: kWorkFolderPrefix + GUID, kArchivePrefix + GUID + kArchiveSuffix.
inline constexpr std::string_view kWorkFolderPrefix = "studio-service-files-";
inline constexpr std::string_view kArchivePrefix = "studio-service-diagnostics-";
inline constexpr std::string_view kArchiveSuffix = ".zip";

struct Options {
  // Where the work folder and the archive go; empty: the system's temporary folder.
  std::filesystem::path TemporaryFolder;
};

// The routine that completes `result` (see above). Dropping it before it ends completes a result
// that is still open with nullopt.
engine::IEnumerator Run(std::shared_ptr<ServiceHost::UploadResult> result, Options options = {});

// The listed files a run fetches, in order: the largest sort keys first, equal keys by name
// descending (byte order), at most kMaxFiles. Throws InvalidDataError when any name of the whole
// listing is unsafe.
std::vector<ServiceFileEntry> SelectNewest(std::vector<ServiceFileEntry> files);

// True when the name may not become a file of the work folder: empty or white space only, "." or
// "..", rooted, or holding a control character or one of / \ : * ? " < > |.
bool IsUnsafeName(std::string_view name);

}  // namespace appweave::ServiceFileBundle
