// The outline feature's four shaders, registered with the engine by name (the feature finds them
// by name when its pass is made):
// - the two mask shaders draw whatever they cover in opaque white, testing (not writing) depth;
// - composite B draws the camera colour with an _OverlayColor ring around the mask, the pixels
//   within _OverlayWidth texels of a covered mask texel (texel size _OverlayTexel) but not on it;
// - composite A does the same with six tuning values (see OverlayRendererFeature.h).
//   When its _OverlayRingB texture, the size of the mask, holds BuildRing's ring, it reads that
//   instead of searching the mask around each pixel.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/Texture.h"

namespace appweave::OverlayOutlineShaders {

// Registers the four shaders (again: replaces them).
void Register();

// A box of texels, inclusive; empty when left > right or top > bottom.
struct TexelBox {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  bool empty() const { return left > right || top > bottom; }
};

// Buffers BuildRing reuses from call to call, and what it last wrote where.
struct RingScratch {
  struct Span {
    int dy = 0;
    int reach = 0;
  };
  std::vector<Span> spans;
  std::vector<std::uint16_t> distance;
  std::vector<int> first;
  std::vector<int> last;
  // The ring buffer of the last build, its size and the box holding every texel it set; the next
  // build into the same buffer clears only that box.
  const engine::Color32* ring = nullptr;
  int width = 0;
  int height = 0;
  TexelBox written;
};

// Writes into ring (mask.width x mask.height texels) red 255 on composite B's ring for this mask,
// ring width (_OverlayWidth) and texel size (_OverlayTexel), 0 elsewhere: the texels not covered
// with a covered one within the ellipse, exactly as composite B tests them one by one. Returns a
// box holding every ring texel (empty when there are none).
TexelBox BuildRing(const engine::PixelView& mask, float width, engine::Vector4 texel, engine::Color32* ring,
                   RingScratch& scratch);

// Composite B's result for a ring BuildRing made of a mask the size of the colour, written to
// out (the colour's size): the colour, with each ring texel (all inside box) blended to overlay by
// overlay's alpha. The same bytes drawing the composite through its shader gives.
void CompositeRing(const engine::PixelView& colour, const engine::Color32* ring, const TexelBox& box,
                   engine::Vector4 overlay, engine::Color32* out);

}  // namespace appweave::OverlayOutlineShaders
