// The screen the main studio panel's own opening routines open on: the set-up editor of the
// panel's document, shown while the opening runs, with blank joint-map pictures of their sizes,
// the built-in clips over the panel's character template, and the panel's dialog page (a
// StudioDialogPanel on the panel's object, over its document) to ask before the studio closes.
// Main thread only.
#pragma once

#include <optional>

#include "app/ui/studio/StudioOpenRoutines.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class MainStudioPanel;

// None while the panel is destroyed or its document has no editor yet; host runs the opening.
std::optional<StudioOpenRoutines::Screen> MainStudioScreen(MainStudioPanel& panel,
                                                           engine::Ref<engine::MonoBehaviour> host);

}  // namespace appweave
