// What the pages ask of the avatar set-up studio to edit a take's avatar in it: an item request
// (a range editor) whose edit opens the studio, in edit mode, on the working copy of the take's
// avatar entry that it is handed, and whose routine ends once that studio has closed; its
// Accepted flag then tells whether the user applied. The studio stands on this library and the
// scene that hosts it is the program's, so the program installs the opener at start-up through
// StudioTakeOpenerSeam; tests install a recording fake. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/core/RangeEditRoutine.h"

namespace appweave::ui {

class IStudioTakeOpener {
 public:
  static constexpr const char* kSeamName = "studio take opener";
  virtual ~IStudioTakeOpener() = default;
  // A new item request for opening the take named takeName (its messages name it) in the studio.
  virtual std::shared_ptr<RangeEditor> MakeItemFilterWith(const std::string& takeName) = 0;
};

using StudioTakeOpenerSeam = SeamRegistry<IStudioTakeOpener>;

}  // namespace appweave::ui
