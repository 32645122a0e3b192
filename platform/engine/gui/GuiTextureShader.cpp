/*
 * Builds the shader that draws GUI textures, with tint, optional frame and rounded corners. Vertex
 * passes the pixel's place in the rectangle and the border settings on to Fragment, which samples
 * the image and scales its alpha by RoundedFrameCoverage. GuiTextureShader registers the shader on
 * first use and finds it by name afterwards.
 */
#include "platform/engine/gui/GuiTextureShader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/render/Material.h"

namespace engine::internal {

namespace {

// Varyings: 0-1 uv, 2-3 the pixel within the rectangle, 4-5 its size, 6-9 border widths,
// 10 corner radius, 11 alpha blending on.
constexpr int kVaryings = 12;

// Inside the rectangle [0, w] × [0, h] whose corners are rounded with radius r (at most half the
// shorter side).
bool InsideRounded(float x, float y, float w, float h, float radius) {
  // Written as a negated test so that NaN fails too. A negative width or height also ends here,
  // which keeps the clamp below from getting an upper bound under its lower one.
  if (!(x >= 0.0f && y >= 0.0f && x <= w && y <= h)) return false;
  const float r = std::clamp(radius, 0.0f, 0.5f * std::min(w, h));
  // Distance past the nearest corner centre on each axis, 0 between the centres. With a 100 × 100
  // rectangle and radius 10, the point (2, 2) gives 8 and 8, and 128 > 100 puts it outside; (2,
  // 50) gives 8 and 0 and is inside.
  const float dx = x < r ? r - x : (x > w - r ? x - (w - r) : 0.0f);
  const float dy = y < r ? r - y : (y > h - r ? y - (h - r) : 0.0f);
  return dx * dx + dy * dy <= r * r;
}

void Vertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  out.position = c.objectToClip * Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
  const Vector4 rect = c.material->GetVector("_GuiRect");
  const Vector4 border = c.material->GetVector("_GuiBorder");
  // Fragment reads these slots by the same indices, so both must change together. From slot 4 on
  // the values are equal at each corner, and interpolation leaves them as they are.
  float* v = out.varyings.data();
  v[0] = in.uv.x, v[1] = in.uv.y;
  v[2] = in.position.x - rect.x, v[3] = in.position.y - rect.y;
  v[4] = rect.z, v[5] = rect.w;
  v[6] = border.x, v[7] = border.y, v[8] = border.z, v[9] = border.w;
  v[10] = c.material->GetFloat("_GuiRadius");
  v[11] = c.material->GetFloat("_GuiAlphaBlend");
}

void Fragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const ShaderContext*>(context);
  Color t(1.0f, 1.0f, 1.0f, 1.0f);
  if (!c.mainTexture.empty()) t = SamplePixels(c.mainTexture, {v[0], v[1]}, c.mainTextureFilter, c.mainTextureWrap);
  // Only the image's own alpha is ignored; the tint's alpha and the coverage still apply.
  if (v[11] < 0.5f) t.a = 1.0f;
  rgba[0] = t.r * c.color.r, rgba[1] = t.g * c.color.g, rgba[2] = t.b * c.color.b;
  rgba[3] = t.a * c.color.a * RoundedFrameCoverage(v[2], v[3], v[4], v[5], v + 6, v[10]);
}

Ref<Shader> Make() {
  ShaderPass pass;
  pass.name = "GUI";
  pass.state.srcBlend = {static_cast<int>(BlendMode::SrcAlpha), {}};
  pass.state.dstBlend = {static_cast<int>(BlendMode::OneMinusSrcAlpha), {}};
  // With culling off, the winding of the quad does not matter, even though the y-down projection
  // reverses it.
  pass.state.cull = {static_cast<int>(CullMode::Off), {}};
  pass.state.depthWrite = {0, {}};
  pass.state.depthTest = {static_cast<int>(CompareFunction::Always), {}};
  pass.vertex = Vertex;
  pass.fragment = Fragment;
  pass.varyingCount = kVaryings;
  std::vector<ShaderProperty> properties = {
      {"_Color", ShaderProperty::Kind::Color, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"_MainTex", ShaderProperty::Kind::Texture, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"_GuiRect", ShaderProperty::Kind::Float, 0.0f, {}},
      {"_GuiBorder", ShaderProperty::Kind::Float, 0.0f, {}},
      {"_GuiRadius", ShaderProperty::Kind::Float, 0.0f, {}},
      {"_GuiAlphaBlend", ShaderProperty::Kind::Float, 1.0f, {}},
  };
  return Ref<Shader>(std::make_shared<Shader>(std::string(kGuiTextureShaderName), std::vector<ShaderPass>{pass},
                                              std::move(properties)));
}

}  // namespace

float RoundedFrameCoverage(float x, float y, float w, float h, const float border[4], float r) {
  if (!InsideRounded(x, y, w, h, r)) return 0.0f;
  const float radius = std::clamp(r, 0.0f, 0.5f * std::min(w, h));
  const float left = border[0], top = border[1], right = border[2], bottom = border[3];
  // Without a border the whole rounded rectangle is filled.
  if (!(left > 0.0f || top > 0.0f || right > 0.0f || bottom > 0.0f)) return 1.0f;
  // The hole's corners shrink by the widest border: radius 10 with borders of 4 leaves 6, and
  // borders of 10 or more leave square corners.
  const float innerRadius = std::max(radius - std::max(std::max(left, top), std::max(right, bottom)), 0.0f);
  // Borders that overlap make the inner size negative, so no point is in the hole and the
  // rectangle is filled: width 10 with 6 on both sides gives -2.
  return InsideRounded(x - left, y - top, w - left - right, h - top - bottom, innerRadius) ? 0.0f : 1.0f;
}

Ref<Shader> GuiTextureShader() {
  Ref<Shader> shader = Shader::Find(kGuiTextureShaderName);
  if (!shader) {
    shader = Make();
    Shader::Register(shader);
  }
  return shader;
}

}  // namespace engine::internal
