// Registers the framework's custom elements with the UI documents' element factory, so that
// documents declare them by type name with their attributes: GradientStripElement and
// GradientStripField (animating), GradientMeshElement, GradientRangeElement, ProgressPulseElement
// (progress, busy), CustomFieldElement (template, resizable) and FrameSlotElement (slot).
// Idempotent; call it before documents that use them are read.
#pragma once

namespace appweave {

void RegisterFrameworkElements();

}  // namespace appweave
