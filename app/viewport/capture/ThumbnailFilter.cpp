/*
 * Supplies a box blur as a pair of C++ functions that the engine runs as one shader pass. The
 * vertex function turns the material's two size properties into a texel step and passes it on
 * beside the uv, and the fragment function averages nine taps spaced by that step. Materials are
 * created by shader name, so the shader has to be in the registry first.
 */
#include "app/viewport/capture/ThumbnailFilter.h"

#include <memory>
#include <string>
#include <vector>

#include "app/viewport/ViewportHelperValues.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/ShaderPass.h"

namespace appweave {

namespace values = ViewportHelperValues;
using engine::ShaderContext;

namespace {

// Varyings: 0-1 uv, 2-3 the texel size (the same at every vertex).
constexpr int kVaryings = 4;

// Both properties are registered with a default of 0, so an unset material takes the source's size
// here. If that is not positive either, the step is 0 and the nine taps coincide. A width of 512
// gives 1 / 512, about 0.00195.
float TexelSize(int pixels, int sourcePixels) {
  const int n = pixels > 0 ? pixels : sourcePixels;
  return n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
}

void BlurVertex(const ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  out.position = c.objectToClip * engine::Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
  out.varyings[0] = in.uv.x;
  out.varyings[1] = in.uv.y;
  out.varyings[2] = TexelSize(c.material->GetInt(values::kThumbnailWidthProperty), c.mainTexture.width);
  out.varyings[3] = TexelSize(c.material->GetInt(values::kThumbnailHeightProperty), c.mainTexture.height);
}

void BlurFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const ShaderContext*>(context);
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
  // The output was cleared just above, so an empty source yields transparent black.
  if (c.mainTexture.empty()) return;
  // At the left edge of a 512 pixel source, u is 0.5 / 512 and the tap at dx = -1 falls at -0.5 /
  // 512. Clamping brings it back to texel 0, so the edge column counts twice and texel 1 once.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const engine::Vector2 uv(v[0] + static_cast<float>(dx) * v[2], v[1] + static_cast<float>(dy) * v[3]);
      // Each tap lands on a texel centre when source and target match, so the nearest texel is
      // the exact neighbour (and cheaper than a bilinear tap).
      const engine::Color s =
          engine::SamplePixels(c.mainTexture, uv, engine::FilterMode::Point, engine::TextureWrapMode::Clamp);
      rgba[0] += s.r, rgba[1] += s.g, rgba[2] += s.b, rgba[3] += s.a;
    }
  }
  for (int k = 0; k < 4; ++k) rgba[k] /= 9.0f;
}

// One times the source plus zero times the target overwrites the target, alpha included. With
// culling off and the depth test always passing, neither winding nor earlier depth can reject a
// fragment.
engine::PassRenderState CopyState() {
  using engine::PassStateValue;
  engine::PassRenderState s;
  s.srcBlend = PassStateValue{static_cast<int>(engine::BlendMode::One), {}};
  s.dstBlend = PassStateValue{static_cast<int>(engine::BlendMode::Zero), {}};
  s.cull = PassStateValue{static_cast<int>(engine::CullMode::Off), {}};
  s.depthWrite = PassStateValue{0, {}};
  s.depthTest = PassStateValue{static_cast<int>(engine::CompareFunction::Always), {}};
  return s;
}

}  // namespace

void ThumbnailFilter::RegisterShader() {
  using Kind = engine::ShaderProperty::Kind;
  const engine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
  std::vector<engine::ShaderProperty> properties{
      {"_MainTex", Kind::Texture, 0.0f, white},
      {std::string(values::kThumbnailWidthProperty), Kind::Int, 0.0f, white},
      {std::string(values::kThumbnailHeightProperty), Kind::Int, 0.0f, white},
  };
  // kVaryings has to cover every slot that BlurVertex writes and BlurFragment reads, here 0 to 3.
  engine::ShaderPass pass{"BoxBlur", CopyState(), BlurVertex, BlurFragment, kVaryings};
  engine::Shader::Register(engine::Ref<engine::Shader>(std::make_shared<engine::Shader>(
      std::string(values::kThumbnailFilterShaderName), std::vector<engine::ShaderPass>{std::move(pass)},
      std::move(properties))));
}

engine::Ref<engine::Material> ThumbnailFilter::CreateMaterial() {
  if (!engine::Shader::Find(values::kThumbnailFilterShaderName)) RegisterShader();
  return engine::Material::Create(std::string(values::kThumbnailFilterShaderName));
}

}  // namespace appweave
