// `AvatarPackageInfo`: what the worker-thread part of a package load hands back to the main
// thread: an error, or the manifest texts shown in messages, the avatar asset's index name and
// where its bundle was extracted. Plain data.
#pragma once

#include <optional>
#include <string>

#include "app/avatar/AvatarLiterals.h"

namespace appweave {

struct AvatarPackageInfo {
  std::optional<std::string> error;  // set when the package cannot be used
  std::string manifestText4{AvatarLiterals::kDefaultText};
  std::string manifestText2{AvatarLiterals::kDefaultText};
  std::optional<std::string> assetName;
  std::optional<std::string> bundlePath;
  std::optional<std::string> bundleFolder;
};

}  // namespace appweave
