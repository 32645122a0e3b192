#include "app/viewport/render/OverlayOutlineShaders.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/viewport/render/ViewShaderBuilding.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/ShaderPass.h"
#include "platform/engine/render/raster/Rasterizer.h"
#include "platform/engine/render/raster/TileRunner.h"

namespace appweave::OverlayOutlineShaders {

namespace {

namespace values = ViewportRenderValues;
using engine::BlendMode;
using engine::CompareFunction;
using engine::CullMode;
using Kind = engine::ShaderProperty::Kind;

const engine::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
// Composite B's mask value above which a texel counts as covered.
constexpr float kCompositeBThreshold = 0.5f;

engine::PassRenderState State(CompareFunction test) {
  return ViewShaderBuilding::FixedState(BlendMode::One, BlendMode::Zero, test, false, CullMode::Off);
}

using ViewShaderBuilding::RegisterOne;

void MaskVertex(const engine::ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  out.position = c.objectToClip * engine::Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
}

void MaskFragment(const void*, const float*, float* rgba) { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f; }

void CompositeVertex(const engine::ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  MaskVertex(c, in, out);
  out.varyings[0] = in.uv.x;
  out.varyings[1] = in.uv.y;
}

// Whether mask texel (x, y), clamped to the mask, holds more red than threshold.
bool Covered(const engine::PixelView& mask, int x, int y, float threshold) {
  x = std::clamp(x, 0, mask.width - 1);
  y = std::clamp(y, 0, mask.height - 1);
  return static_cast<float>(mask.pixels[static_cast<size_t>(y) * static_cast<size_t>(mask.width) + static_cast<size_t>(x)].r) >
         threshold * 255.0f;
}

int TexelX(const engine::PixelView& mask, float u) { return static_cast<int>(std::floor(u * static_cast<float>(mask.width))); }
int TexelY(const engine::PixelView& mask, float v) { return static_cast<int>(std::floor(v * static_cast<float>(mask.height))); }

// Whether offset (dx, dy) lies within the ellipse of radii (radiusX, radiusY) texels.
bool InEllipse(int dx, int dy, float radiusX, float radiusY) {
  const float nx = radiusX > 0.0f ? static_cast<float>(dx) / radiusX : 0.0f;
  const float ny = radiusY > 0.0f ? static_cast<float>(dy) / radiusY : 0.0f;
  return !(nx * nx + ny * ny > 1.0f);
}

// Whether a covered texel lies within the ellipse of radii (radiusX, radiusY) texels around uv.
bool NearMask(const engine::PixelView& mask, float u, float v, float radiusX, float radiusY, float threshold) {
  const int x = TexelX(mask, u);
  const int y = TexelY(mask, v);
  const int rx = static_cast<int>(std::ceil(radiusX));
  const int ry = static_cast<int>(std::ceil(radiusY));
  for (int dy = -ry; dy <= ry; ++dy) {
    for (int dx = -rx; dx <= rx; ++dx) {
      if (InEllipse(dx, dy, radiusX, radiusY) && Covered(mask, x + dx, y + dy, threshold)) return true;
    }
  }
  return false;
}

// Composite B's ring radii in mask texels: the width is in texels of the camera target, whose
// size may differ from the mask's.
void RingRadii(const engine::PixelView& mask, float width, engine::Vector4 texel, float& radiusX, float& radiusY) {
  radiusX = width * texel.x * static_cast<float>(mask.width);
  radiusY = width * texel.y * static_cast<float>(mask.height);
}

void Blend(const engine::Color& source, const engine::Vector4& overlay, float alpha, float* rgba) {
  rgba[0] = source.r + (overlay.x - source.r) * alpha;
  rgba[1] = source.g + (overlay.y - source.g) * alpha;
  rgba[2] = source.b + (overlay.z - source.b) * alpha;
  rgba[3] = source.a;
}

// The camera colour at uv, point sampled; (x, y) is uv's mask texel. When the colour is the
// mask's size, that texel (within both) is the one sampled.
engine::Color Source(const engine::ShaderContext& c, float u, float v, const engine::PixelView& mask, int x, int y) {
  const engine::PixelView& main = c.mainTexture;
  if (main.empty()) return kBlack;
  if (main.width == mask.width && main.height == mask.height && x >= 0 && x < main.width && y >= 0 && y < main.height &&
      std::isfinite(u) && std::isfinite(v)) {
    return engine::TexelColor(main, x, y);
  }
  return SamplePixels(main, {u, v}, engine::FilterMode::Point, engine::TextureWrapMode::Clamp);
}

// values: 0 colour, 1 width (texels), 2 texel size (x, y).
void CompositeBFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const engine::ShaderContext*>(context);
  const engine::PixelView& mask = c.textures[0].pixels;
  const int x = mask.empty() ? -1 : TexelX(mask, v[0]);
  const int y = mask.empty() ? -1 : TexelY(mask, v[1]);
  const engine::Color source = Source(c, v[0], v[1], mask, x, y);
  rgba[0] = source.r, rgba[1] = source.g, rgba[2] = source.b, rgba[3] = source.a;
  if (mask.empty()) return;
  // The ring built for this mask (BuildRing) answers with one read; the test below is the same.
  const engine::PixelView& ring = c.textures[1].pixels;
  if (!ring.empty() && ring.width == mask.width && ring.height == mask.height && x >= 0 && x < mask.width && y >= 0 &&
      y < mask.height) {
    const size_t index = static_cast<size_t>(y) * static_cast<size_t>(mask.width) + static_cast<size_t>(x);
    if (ring.pixels[index].r != 0) Blend(source, c.values[0], c.values[0].w, rgba);
    return;
  }
  if (Covered(mask, x, y, kCompositeBThreshold)) return;
  float radiusX = 0.0f, radiusY = 0.0f;
  RingRadii(mask, c.values[1].x, c.values[2], radiusX, radiusY);
  if (NearMask(mask, v[0], v[1], radiusX, radiusY, kCompositeBThreshold)) Blend(source, c.values[0], c.values[0].w, rgba);
}

// values: 0 colour, 1-6 the six tuning values.
void CompositeAFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const engine::ShaderContext*>(context);
  const engine::PixelView& mask = c.textures[0].pixels;
  const int x = mask.empty() ? -1 : TexelX(mask, v[0]);
  const int y = mask.empty() ? -1 : TexelY(mask, v[1]);
  const engine::Color source = Source(c, v[0], v[1], mask, x, y);
  rgba[0] = source.r, rgba[1] = source.g, rgba[2] = source.b, rgba[3] = source.a;
  if (mask.empty()) return;
  const engine::Vector4 color = c.values[0];
  const float threshold = c.values[5].x;
  if (Covered(mask, x, y, threshold)) {
    Blend(source, color, std::clamp(c.values[4].x, 0.0f, 1.0f), rgba);
    return;
  }
  const float width = std::clamp(c.values[2].x, 0.0f, c.values[6].x);
  if (!NearMask(mask, v[0], v[1], width, width, threshold)) return;
  Blend(source, color, std::clamp(c.values[1].x * c.values[3].x / 100.0f * color.w, 0.0f, 1.0f), rgba);
}

}  // namespace

void Register() {
  for (std::string_view name : {values::kOverlayMaskShaderA, values::kOverlayMaskShaderB}) {
    RegisterOne(name, {"Mask", State(CompareFunction::LessEqual), MaskVertex, MaskFragment, 0}, {});
  }
  const engine::ShaderProperty color{std::string(values::kOverlayColorProperty), Kind::Color, 0.0f, kBlack};
  const engine::ShaderProperty mainTex{"_MainTex", Kind::Texture, 0.0f, kBlack};
  RegisterOne(values::kOverlayCompositeShaderB,
           {"Composite", State(CompareFunction::Always), CompositeVertex, CompositeBFragment, 2},
           {mainTex,
            {std::string(values::kOverlayMaskTextureB), Kind::Texture, 0.0f, kBlack},
            {std::string(values::kOverlayRingTextureB), Kind::Texture, 0.0f, kBlack},
            color,
            {std::string(values::kOverlayWidthProperty), Kind::Float, 2.0f, kBlack},
            {std::string(values::kOverlayTexelProperty), Kind::Vector, 0.0f, kBlack}});
  std::vector<engine::ShaderProperty> a{mainTex, {std::string(values::kOverlayMaskTextureA), Kind::Texture, 0.0f, kBlack}, color};
  for (std::string_view name : values::kOverlayCompositeValues) a.push_back({std::string(name), Kind::Float, 0.0f, kBlack});
  RegisterOne(values::kOverlayCompositeShaderA,
           {"Composite", State(CompareFunction::Always), CompositeVertex, CompositeAFragment, 2}, std::move(a));
}

namespace {

constexpr int kRingBandRows = 32;
// Boxes of fewer texels are built on the calling thread: handing bands out would cost more.
constexpr int64_t kMinBandedRingTexels = 32768;

struct RingRowsJob {
  const engine::PixelView* mask;
  engine::Color32* ring;
  const RingScratch* scratch;
  TexelBox box;
  int limit;
};

// Row y of the ring: a texel not covered itself is set when some span's row (clamped, as the
// shader's reads are) holds a covered texel within its reach.
void RingRow(const RingRowsJob& j, int y) {
  const int w = j.mask->width, h = j.mask->height;
  const RingScratch& scratch = *j.scratch;
  const engine::Color32* maskRow = j.mask->pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
  engine::Color32* out = j.ring + static_cast<size_t>(y) * static_cast<size_t>(w);
  for (const RingScratch::Span& span : scratch.spans) {
    const int source = std::clamp(y + span.dy, 0, h - 1);
    const int first = scratch.first[static_cast<size_t>(source)];
    const int last = scratch.last[static_cast<size_t>(source)];
    if (last < 0) continue;
    const std::uint16_t* d = scratch.distance.data() + static_cast<size_t>(source) * static_cast<size_t>(w);
    const int x0 = static_cast<int>(std::max<long long>(0, static_cast<long long>(first) - span.reach));
    const int x1 = static_cast<int>(std::min<long long>(w - 1, static_cast<long long>(last) + span.reach));
    for (int x = x0; x <= x1; ++x) {
      if (d[x] <= span.reach && maskRow[x].r <= j.limit) out[x].r = 255;
    }
  }
}

// Rows [box.top + 32 band, box.top + 32 band + 32) of the ring, within the box.
void RingRowsBand(void* context, int band) {
  const RingRowsJob& j = *static_cast<const RingRowsJob*>(context);
  const int rowBegin = j.box.top + band * kRingBandRows;
  const int rowEnd = std::min(j.box.bottom + 1, rowBegin + kRingBandRows);
  for (int y = rowBegin; y < rowEnd; ++y) RingRow(j, y);
}

}  // namespace

TexelBox BuildRing(const engine::PixelView& mask, float width, engine::Vector4 texel, engine::Color32* ring,
                   RingScratch& scratch) {
  if (mask.empty()) return {};
  const int w = mask.width, h = mask.height;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  // Only what the last build into this buffer set needs clearing; another buffer is cleared whole.
  if (scratch.ring != ring || scratch.width != w || scratch.height != h) {
    std::fill_n(ring, count, engine::Color32(0, 0, 0, 0));
  } else {
    const TexelBox& old = scratch.written;
    for (int y = old.top; y <= old.bottom; ++y) {
      std::fill_n(ring + static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(old.left),
                  static_cast<size_t>(old.right - old.left + 1), engine::Color32(0, 0, 0, 0));
    }
  }
  scratch.ring = ring;
  scratch.width = w;
  scratch.height = h;
  scratch.written = {};
  float radiusX = 0.0f, radiusY = 0.0f;
  RingRadii(mask, width, texel, radiusX, radiusY);
  const int rx = static_cast<int>(std::ceil(radiusX));
  const int ry = static_cast<int>(std::ceil(radiusY));
  if (rx < 0 || ry < 0) return {};
  // The ellipse as one span of offsets [-reach, reach] per row offset dy (the test is symmetric
  // and falls with |dx|); rows it does not reach are left out.
  scratch.spans.clear();
  for (int dy = -ry; dy <= ry; ++dy) {
    int reach = -1;
    while (reach < rx && InEllipse(reach + 1, dy, radiusX, radiusY)) ++reach;
    if (reach >= 0) scratch.spans.push_back({dy, reach});
  }
  // A value r is covered when r > threshold x 255, that is when r > floor(threshold x 255).
  const int limit = static_cast<int>(std::floor(kCompositeBThreshold * 255.0f));
  // Per mask row: its first and last covered columns (first > last: none) and, in rows with any,
  // the distance of each texel to the row's nearest covered texel; the box of covered texels.
  scratch.distance.resize(count);
  scratch.first.assign(static_cast<size_t>(h), w);
  scratch.last.assign(static_cast<size_t>(h), -1);
  TexelBox covered{w, h, -1, -1};
  for (int y = 0; y < h; ++y) {
    const engine::Color32* row = mask.pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
    int first = 0;
    while (first < w && row[first].r <= limit) ++first;
    if (first == w) continue;
    int last = w - 1;
    while (row[last].r <= limit) --last;
    scratch.first[static_cast<size_t>(y)] = first;
    scratch.last[static_cast<size_t>(y)] = last;
    covered = {std::min(covered.left, first), std::min(covered.top, y), std::max(covered.right, last), y};
    // Only columns within rx of [first, last] are read below (a span reaches at most rx); there
    // the two sweeps give what sweeps over the whole row would, as nothing is covered outside.
    const int from = std::max(0, first - rx), to = std::min(w - 1, last + rx);
    std::uint16_t* d = scratch.distance.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    int run = 0xFFFF;
    for (int x = from; x <= to; ++x) {
      if (row[x].r > limit) {
        run = 0;
      } else if (run < 0xFFFF) {
        ++run;
      }
      d[x] = static_cast<std::uint16_t>(run);
    }
    run = 0xFFFF;
    for (int x = to; x >= from; --x) {
      run = d[x] == 0 ? 0 : std::min(run + 1, 0xFFFF);
      d[x] = std::min(d[x], static_cast<std::uint16_t>(run));
    }
  }
  if (covered.empty()) return {};
  // Texel (x, y) is near when some span's row (clamped, as the shader's reads are) holds a
  // covered texel within reach columns (the columns clamp alike, so the nearest one counts).
  // Rows farther than ry from every covered row have none; reach is at most rx.
  const TexelBox box{std::max(0, covered.left - rx), std::max(0, covered.top - ry), std::min(w - 1, covered.right + rx),
                     std::min(h - 1, covered.bottom + ry)};
  // Each ring row reads only what the sweeps above left, so its rows go in bands through the
  // rasteriser's tile runner (a small box stays on this thread).
  RingRowsJob job{&mask, ring, &scratch, box, limit};
  const int rows = box.bottom - box.top + 1;
  const int bands = (rows + kRingBandRows - 1) / kRingBandRows;
  if (bands > 1 && int64_t{rows} * (box.right - box.left + 1) >= kMinBandedRingTexels) {
    engine::raster::GetTileRunner()(bands, &job, &RingRowsBand);
  } else {
    for (int y = box.top; y <= box.bottom; ++y) RingRow(job, y);
  }
  scratch.written = box;
  return box;
}

namespace {

struct CompositeJob {
  engine::PixelView colour;
  const engine::Color32* ring;
  TexelBox box;
  engine::Vector4 overlay;
  engine::Color32* out;
};

constexpr int kCompositeBandRows = 32;

// Rows [32 band, 32 band + 32) of CompositeRing: copied, then their ring texels blended.
void CompositeBand(void* context, int band) {
  const CompositeJob& j = *static_cast<const CompositeJob*>(context);
  const size_t w = static_cast<size_t>(j.colour.width);
  const int rowBegin = band * kCompositeBandRows;
  const int rowEnd = std::min(j.colour.height, rowBegin + kCompositeBandRows);
  std::memcpy(j.out + static_cast<size_t>(rowBegin) * w, j.colour.pixels + static_cast<size_t>(rowBegin) * w,
              static_cast<size_t>(rowEnd - rowBegin) * w * sizeof(engine::Color32));
  for (int y = std::max(rowBegin, j.box.top); y < rowEnd && y <= j.box.bottom; ++y) {
    for (int x = j.box.left; x <= j.box.right; ++x) {
      const size_t index = static_cast<size_t>(y) * w + static_cast<size_t>(x);
      if (j.ring[index].r == 0) continue;
      float rgba[4];
      Blend(engine::TexelColor(j.colour, x, y), j.overlay, j.overlay.w, rgba);
      j.out[index] = engine::raster::Rasterizer::StoredColor(rgba);
    }
  }
}

}  // namespace

void CompositeRing(const engine::PixelView& colour, const engine::Color32* ring, const TexelBox& box,
                   engine::Vector4 overlay, engine::Color32* out) {
  if (colour.empty()) return;
  CompositeJob job{colour, ring, box, overlay, out};
  // In bands of rows through the rasteriser's tile runner, as drawing the composite would be.
  engine::raster::GetTileRunner()((colour.height + kCompositeBandRows - 1) / kCompositeBandRows, &job, &CompositeBand);
}

}  // namespace appweave::OverlayOutlineShaders
