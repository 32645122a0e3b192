// The browser page over the studio scene's main view: its UI document, the context-menu panel and
// the studio panel beside it (which opens an avatar's set-up on the controller's object) and the
// page bound to the scene's controller and orbit camera.
#pragma once

#include "app/core/MainController.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player {

void AddBrowserPage(const engine::Ref<MainController>& controller);

}  // namespace appweave::player
