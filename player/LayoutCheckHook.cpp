/*
 * Holds one process-wide function pointer; installing again replaces it, and null clears it.
 */
#include "player/LayoutCheckHook.h"

namespace appweave::player {

namespace {
LayoutCheck installed = nullptr;
}

void LayoutCheckHook::Install(LayoutCheck check) { installed = check; }

LayoutCheck LayoutCheckHook::Installed() { return installed; }

}  // namespace appweave::player
