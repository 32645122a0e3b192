// `StudioOpeners`: how a script's open_studio step reaches the avatar set-up studio. The scene
// that holds the studio registers an opener while it runs (and clears it when it ends); without
// one the step fails with a clear reason. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/foundation/AsyncResult.h"

namespace appweave::player {

// Opens the studio for the workspace avatar of that name (empty: the selected one), guided or in
// edit mode; completes with an empty text once the studio is open, else the reason.
using StudioOpener = std::function<std::shared_ptr<AsyncResult<std::string>>(const std::string& avatar, bool guided)>;

class StudioOpeners {
 public:
  StudioOpeners() = delete;
  // The registered opener; empty when none is.
  static const StudioOpener& Current();
  // Registers the opener (an empty one clears it).
  static void Set(StudioOpener opener);
};

}  // namespace appweave::player
