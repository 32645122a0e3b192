// Whether an element of the application's UI panel lies under the mouse, as the orbit camera
// reads it before taking mouse input. The UI's pointer tracker (which builds later) installs its
// per-frame answer; until one is installed the pointer is never over the panel. Tests install a
// fake answer. Main thread only.
#pragma once

#include <functional>

namespace appweave::PointerOverPanel {

// The installed tracker's answer; false when none is installed.
bool IsOverPanel();
// Installs the tracker's answer (an empty function uninstalls).
void Install(std::function<bool()> tracker);

}  // namespace appweave::PointerOverPanel
