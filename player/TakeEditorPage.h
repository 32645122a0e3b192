// The take editor page of the review scene: its UI document with the context-menu panel, the
// pointer tracker and the Space-key relay beside the page, bound to the scene's review controller.
// Main thread only.
#pragma once

#include "app/core/TakeReviewController.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player {

// Creates the page's object; the page builds its sections once its document is ready.
engine::Ref<browser::TakeEditorPanel> AddTakeEditorPage(engine::Ref<TakeReviewController> review);

}  // namespace appweave::player
