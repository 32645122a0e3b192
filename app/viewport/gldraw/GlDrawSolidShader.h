#pragma once
// The drawing kit's solid shader (GlDrawLiterals::kSolidShader): the material colour, lit per
// vertex and blended by its alpha, with the state of the five integer properties (blending
// defaults to source alpha / one minus source alpha). Shading = 1 − A + A × lambert, A being
// _Shading (0: flat colour); lambert mixes, by _CameraLight B (0..1), the light of the fixed key
// light (B = 0) and of a light at the camera (B = 1). Vertices without a normal are not shaded.

namespace appweave {

// Registers the shader with the engine (again, should it have been replaced); safe to repeat.
void RegisterGlDrawSolidShader();

}  // namespace appweave
