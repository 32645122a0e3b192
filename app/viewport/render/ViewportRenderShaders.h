// The view rendering's shaders, registered with the engine by name, and new materials drawing
// with them (names and properties in ViewportRenderValues.h):
// - the image shader copies the camera picture into a view: colour × gain + offset, opaque;
// - the overlay shader draws immediate-mode vertices given in normalised device coordinates with
//   their colour, alpha-blended, whatever the matrices; on a device whose texture rows start at
//   the top it keeps those coordinates as the device's own (the device's y flip is undone), as
//   such devices draw untransformed positions;
// - the pose overlay shader draws the skeleton drawers' joints and bones in _Color, dimmed where
//   an occluder mask holds something in front of them;
// - the silhouette shader writes the occluder mask: covered pixels get alpha 0 and their view
//   depth as a 16-bit value in red and green.
// Main thread only.
#pragma once

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"

namespace appweave::ViewportRenderShaders {

// Registers the four shaders (again: replaces them).
void Register();

// New materials drawing with each shader (the shaders are registered first when missing).
engine::Ref<engine::Material> CreateImageMaterial();
engine::Ref<engine::Material> CreateOverlayMaterial();
engine::Ref<engine::Material> CreatePoseOverlayMaterial();
engine::Ref<engine::Material> CreateSilhouetteMaterial();

// The silhouette shader's depth encoding (metres of view depth into red and green; the inverse).
void EncodeMaskDepth(float metres, float& red, float& green);
float DecodeMaskDepth(float red, float green);

}  // namespace appweave::ViewportRenderShaders
