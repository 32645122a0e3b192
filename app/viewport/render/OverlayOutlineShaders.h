// The outline feature's four shaders, registered with the engine by name (the feature finds them
// by name when its pass is made):
// - the two mask shaders draw whatever they cover in opaque white, testing (not writing) depth;
// - composite B draws the camera colour with an _OverlayColor ring around the mask, the pixels
//   within _OverlayWidth texels of a covered mask texel (texel size _OverlayTexel) but not on it;
// - composite A does the same with six tuning values (see OverlayRendererFeature.h).
// Main thread only.
#pragma once

namespace appweave::OverlayOutlineShaders {

// Registers the four shaders (again: replaces them).
void Register();

}  // namespace appweave::OverlayOutlineShaders
