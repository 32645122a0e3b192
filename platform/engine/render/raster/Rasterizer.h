#pragma once
// The CPU rasteriser: clip-space triangles, lines and points into a RasterTarget, usable without
// a camera. Rules it keeps:
// - primitives are clipped against all six clip planes (so near-plane crossings and far-away
//   vertices are handled before any conversion to pixels); primitives with a non-finite
//   coordinate are dropped;
// - a triangle covers the pixels whose centres lie inside it; centres exactly on an edge belong
//   to top and left edges only (the top-left rule), on a 1/256-pixel grid with exact integer
//   edge functions, so triangles sharing an edge touch every pixel once;
// - varyings are interpolated perspective-correctly; window depth (0..1) linearly in screen;
// - depth compare, depth write, culling and blending follow RasterState; the depth test runs
//   before the fragment stage;
// - lines and points are one pixel wide.
// A Rasterizer keeps its scratch buffers between draws (no allocation once warm). One instance
// per thread; tiles of one triangle draw may run through the TileRunner.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math/Color32.h"
#include "platform/engine/render/raster/ClipVertex.h"
#include "platform/engine/render/raster/RasterState.h"
#include "platform/engine/render/raster/RasterTarget.h"

namespace engine::raster {

class Rasterizer {
 public:
  // Each triple of indices is a triangle; a triangle with an index outside vertices is skipped.
  void DrawTriangles(const RasterTarget& target, const RasterState& state, std::span<const ClipVertex> vertices,
                     std::span<const int32_t> indices, const FragmentStage& fragment);
  // Each pair of indices is a line; a pair with an index outside vertices is skipped.
  void DrawLines(const RasterTarget& target, const RasterState& state, std::span<const ClipVertex> vertices,
                 std::span<const int32_t> indices, const FragmentStage& fragment);
  // Each index is a point.
  void DrawPoints(const RasterTarget& target, const RasterState& state, std::span<const ClipVertex> vertices,
                  std::span<const int32_t> indices, const FragmentStage& fragment);

  // The bytes a draw without blending stores for a fragment colour: each channel clamped to
  // [0, 1], × 255, rounded half up (NaN stores 0).
  static Color32 StoredColor(const float* rgba);

  // Fills the viewport (and scissor) with colour and/or depth.
  static void Clear(const RasterTarget& target, bool clearDepth, bool clearColor, Color32 color, float depth);

  // Window position of a clip-space point on target (pixel units, x right, y along rows; z the
  // window depth). False when w <= 0 or a value is not finite.
  static bool ToWindow(const RasterTarget& target, const Vector4& clip, float& x, float& y, float& z);

  // Everything a tile needs of one triangle: fixed-point edge functions E(p) = A·px + B·py + C
  // (positive inside, vertices ordered so), the pixel box, and per-vertex depth, 1/w and
  // varyings / w for perspective-correct interpolation.
  struct SetupTriangle {
    int64_t a[3], b[3], c[3];
    int64_t threshold[3];  // 0 on top-left edges, 1 elsewhere: E >= threshold is inside
    float invArea;
    int minX, maxX, minY, maxY;
    float z[3];
    float invW[3];
    float var[3][kMaxVaryings];
    // Set when the three corners' varyings are equal: every pixel gets flatVar as it is (no
    // interpolation, and no rounding of it).
    bool flat;
    float flatVar[kMaxVaryings];
  };

 private:
  // What a draw works out once per vertex rather than once per triangle using it: whether the
  // vertex is finite and inside every clip plane and, when inside, its window position (ok false
  // when that has none) and fixed-point x and y.
  struct WindowVertex {
    bool finite, inside, ok;
    float x, y, z;
    int64_t fx, fy;
  };
  // known: the three corners' WindowVertex, or null to work them out here.
  void SetupTriangle_(const RasterTarget& target, const RasterState& state, const ClipVertex* v0,
                      const ClipVertex* v1, const ClipVertex* v2, int varyingCount,
                      const WindowVertex* const* known = nullptr);
  void Emit(const RasterTarget& target, const RasterState& state, const ClipVertex& a, const ClipVertex& b,
            const ClipVertex& c, int varyingCount, const WindowVertex* const* known = nullptr);
  void DrawLine(const RasterTarget& target, const RasterState& state, const ClipVertex& a, const ClipVertex& b,
                const FragmentStage& fragment);

  PixelRect bounds_;                      // the pixels this draw may touch (viewport and scissor)
  std::vector<SetupTriangle> triangles_;  // the first triangleCount_ are this draw's
  size_t triangleCount_ = 0;
  std::vector<ClipVertex> clipScratch_;
  std::vector<WindowVertex> window_;
  std::vector<uint32_t> tileOrder_;
  std::vector<uint32_t> tileStart_;
};

}  // namespace engine::raster
