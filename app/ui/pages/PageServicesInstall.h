// Installs the page services at start-up: the custom elements of their documents (LabeledButton)
// and the pointer tracker's answer to whether the mouse is over the UI (read by the viewport's
// orbit camera), the UI event hooks that make scroll bars hide themselves, and the export flow
// and the export option row behind the framework's seams. Idempotent. Main thread only.
#pragma once

namespace appweave::ui {

void InstallPageServices();

}  // namespace appweave::ui
