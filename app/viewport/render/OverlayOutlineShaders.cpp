#include "app/viewport/render/OverlayOutlineShaders.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/viewport/render/ViewShaderBuilding.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/ShaderPass.h"

namespace appweave::OverlayOutlineShaders {

namespace {

namespace values = ViewportRenderValues;
using engine::BlendMode;
using engine::CompareFunction;
using engine::CullMode;
using Kind = engine::ShaderProperty::Kind;

const engine::Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);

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

// Whether a covered texel lies within the ellipse of radii (radiusX, radiusY) texels around uv.
bool NearMask(const engine::PixelView& mask, float u, float v, float radiusX, float radiusY, float threshold) {
  const int x = TexelX(mask, u);
  const int y = TexelY(mask, v);
  const int rx = static_cast<int>(std::ceil(radiusX));
  const int ry = static_cast<int>(std::ceil(radiusY));
  for (int dy = -ry; dy <= ry; ++dy) {
    const float ny = radiusY > 0.0f ? static_cast<float>(dy) / radiusY : 0.0f;
    for (int dx = -rx; dx <= rx; ++dx) {
      const float nx = radiusX > 0.0f ? static_cast<float>(dx) / radiusX : 0.0f;
      if (nx * nx + ny * ny > 1.0f) continue;
      if (Covered(mask, x + dx, y + dy, threshold)) return true;
    }
  }
  return false;
}

void Blend(const engine::Color& source, const engine::Vector4& overlay, float alpha, float* rgba) {
  rgba[0] = source.r + (overlay.x - source.r) * alpha;
  rgba[1] = source.g + (overlay.y - source.g) * alpha;
  rgba[2] = source.b + (overlay.z - source.b) * alpha;
  rgba[3] = source.a;
}

engine::Color Source(const engine::ShaderContext& c, float u, float v) {
  if (c.mainTexture.empty()) return kBlack;
  return SamplePixels(c.mainTexture, {u, v}, engine::FilterMode::Point, engine::TextureWrapMode::Clamp);
}

// values: 0 colour, 1 width (texels), 2 texel size (x, y).
void CompositeBFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const engine::ShaderContext*>(context);
  const engine::Color source = Source(c, v[0], v[1]);
  const engine::PixelView& mask = c.textures[0].pixels;
  rgba[0] = source.r, rgba[1] = source.g, rgba[2] = source.b, rgba[3] = source.a;
  if (mask.empty() || Covered(mask, TexelX(mask, v[0]), TexelY(mask, v[1]), 0.5f)) return;
  const float width = c.values[1].x;
  const engine::Vector4 texel = c.values[2];
  // The texel size is of the camera target; the mask may be another size.
  const float radiusX = width * texel.x * static_cast<float>(mask.width);
  const float radiusY = width * texel.y * static_cast<float>(mask.height);
  if (NearMask(mask, v[0], v[1], radiusX, radiusY, 0.5f)) Blend(source, c.values[0], c.values[0].w, rgba);
}

// values: 0 colour, 1-6 the six tuning values.
void CompositeAFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const engine::ShaderContext*>(context);
  const engine::Color source = Source(c, v[0], v[1]);
  const engine::PixelView& mask = c.textures[0].pixels;
  rgba[0] = source.r, rgba[1] = source.g, rgba[2] = source.b, rgba[3] = source.a;
  if (mask.empty()) return;
  const engine::Vector4 color = c.values[0];
  const float threshold = c.values[5].x;
  if (Covered(mask, TexelX(mask, v[0]), TexelY(mask, v[1]), threshold)) {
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
            color,
            {std::string(values::kOverlayWidthProperty), Kind::Float, 2.0f, kBlack},
            {std::string(values::kOverlayTexelProperty), Kind::Vector, 0.0f, kBlack}});
  std::vector<engine::ShaderProperty> a{mainTex, {std::string(values::kOverlayMaskTextureA), Kind::Texture, 0.0f, kBlack}, color};
  for (std::string_view name : values::kOverlayCompositeValues) a.push_back({std::string(name), Kind::Float, 0.0f, kBlack});
  RegisterOne(values::kOverlayCompositeShaderA,
           {"Composite", State(CompareFunction::Always), CompositeVertex, CompositeAFragment, 2}, std::move(a));
}

}  // namespace appweave::OverlayOutlineShaders
