// Entry point for the local service's diagnostics file listing: the input is the listing reply,
// read into ServiceFileListEndpoint and then through the archive's selection. What must hold: a
// listing is refused whole or gives at most ten entries, newest first, whose names each stay a
// plain file inside the work folder.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/web/LocalServiceJson.h"
#include "app/web/ServiceFileBundle.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  appweave::ServiceFileListEndpoint listing;
  try {
    appweave::LocalServiceJson::Populate(&listing, reply);
  } catch (const appweave::InvalidDataError&) {
    Require(listing.Files.empty(), "a refused listing changed the endpoint");
    return 0;
  }
  std::vector<appweave::ServiceFileEntry> kept;
  try {
    kept = appweave::ServiceFileBundle::SelectNewest(listing.Files);
  } catch (const appweave::InvalidDataError&) {
    return 0;
  }
  Require(kept.size() <= appweave::ServiceFileBundle::kMaxFiles, "more files kept than the limit");
  Require(kept.size() == std::min(listing.Files.size(), appweave::ServiceFileBundle::kMaxFiles),
          "a safe listing lost files");
  const std::filesystem::path work("/work/folder");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    Require((work / kept[i].Name).lexically_normal().parent_path() == work, "a kept name leaves the work folder");
    if (i > 0) {
      const auto& a = kept[i - 1];
      const auto& b = kept[i];
      Require(a.SortKey > b.SortKey || (a.SortKey == b.SortKey && a.Name >= b.Name), "kept files out of order");
    }
  }
  return 0;
}
