// Registers the framework's custom elements with the UI documents' element factory, so that
// documents declare them by type name with their attributes: GradientStripElement and
// GradientStripField (animating), GradientMeshElement, GradientRangeElement, ProgressPulseElement
// (progress, busy), CustomFieldElement (template, resizable) and FrameSlotElement (slot).
// Idempotent; call it before documents that use them are read.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave {

void RegisterFrameworkElements();
// A document (a page frame's template, a list row's) by its path in the resources folder, read
// once and shared (UiParseException when it cannot be read).
std::shared_ptr<const engine::VisualTreeAsset> LoadUiDocument(const std::string& path);

}  // namespace appweave
