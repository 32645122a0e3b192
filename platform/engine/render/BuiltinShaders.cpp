#include "platform/engine/render/BuiltinShaders.h"

#include <cmath>
#include <memory>

namespace engine::internal {

namespace {

// Varyings of the built-in passes: 0-3 colour, 4-5 uv, 6-8 world normal.
constexpr int kColorVaryings = 4;
constexpr int kTextureVaryings = 6;
constexpr int kLitVaryings = 9;

void WritePosition(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  out.position = c.objectToClip * Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
}

void WriteColor(raster::ClipVertex& out, Color color) {
  out.varyings[0] = color.r, out.varyings[1] = color.g, out.varyings[2] = color.b, out.varyings[3] = color.a;
}

void UnlitColorVertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  WritePosition(c, in, out);
  WriteColor(out, c.color);
}

void VertexColorVertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  WritePosition(c, in, out);
  WriteColor(out, in.color * c.color);
}

void TextureVertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  VertexColorVertex(c, in, out);
  out.varyings[4] = in.uv.x, out.varyings[5] = in.uv.y;
}

void LitVertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  TextureVertex(c, in, out);
  const Vector3 n = c.objectToWorld.MultiplyVector(in.normal);
  out.varyings[6] = n.x, out.varyings[7] = n.y, out.varyings[8] = n.z;
}

void ColorFragment(const void*, const float* v, float* rgba) {
  rgba[0] = v[0], rgba[1] = v[1], rgba[2] = v[2], rgba[3] = v[3];
}

void TextureFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const ShaderContext*>(context);
  Color t(1.0f, 1.0f, 1.0f, 1.0f);
  if (!c.mainTexture.empty()) t = SamplePixels(c.mainTexture, {v[4], v[5]}, c.mainTextureFilter, c.mainTextureWrap);
  rgba[0] = v[0] * t.r, rgba[1] = v[1] * t.g, rgba[2] = v[2] * t.b, rgba[3] = v[3] * t.a;
}

void LitFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const ShaderContext*>(context);
  TextureFragment(context, v, rgba);
  float nx = v[6], ny = v[7], nz = v[8];
  const float len2 = nx * nx + ny * ny + nz * nz;
  float lambert = 0.0f;
  if (len2 > 1e-12f) {
    const float inv = 1.0f / std::sqrt(len2);
    nx *= inv, ny *= inv, nz *= inv;
    // Light travels along lightDirection, so it falls on faces whose normal points against it.
    lambert = -(nx * c.lightDirection.x + ny * c.lightDirection.y + nz * c.lightDirection.z);
    if (lambert < 0.0f) lambert = 0.0f;
  }
  rgba[0] *= c.ambient.r + c.lightColor.r * lambert;
  rgba[1] *= c.ambient.g + c.lightColor.g * lambert;
  rgba[2] *= c.ambient.b + c.lightColor.b * lambert;
}

PassRenderState PropertyState(BlendMode src, BlendMode dst, CullMode cull, bool depthWrite, CompareFunction test) {
  PassRenderState s;
  s.srcBlend = {static_cast<int>(src), "_SrcBlend"};
  s.dstBlend = {static_cast<int>(dst), "_DstBlend"};
  s.cull = {static_cast<int>(cull), "_Cull"};
  s.depthWrite = {depthWrite ? 1 : 0, "_ZWrite"};
  s.depthTest = {static_cast<int>(test), "_ZTest"};
  return s;
}

PassRenderState FixedState(BlendMode src, BlendMode dst, CullMode cull, bool depthWrite, CompareFunction test) {
  PassRenderState s;
  s.srcBlend = {static_cast<int>(src), {}};
  s.dstBlend = {static_cast<int>(dst), {}};
  s.cull = {static_cast<int>(cull), {}};
  s.depthWrite = {depthWrite ? 1 : 0, {}};
  s.depthTest = {static_cast<int>(test), {}};
  return s;
}

std::vector<ShaderProperty> StateProperties(std::vector<ShaderProperty> more) {
  for (const char* name : {"_SrcBlend", "_DstBlend", "_Cull", "_ZWrite", "_ZTest"}) {
    more.push_back({name, ShaderProperty::Kind::Int, 0.0f, {}});
  }
  return more;
}

Ref<Shader> Make(std::string name, ShaderPass pass, std::vector<ShaderProperty> properties) {
  return Ref<Shader>(std::make_shared<Shader>(std::move(name), std::vector<ShaderPass>{std::move(pass)},
                                              std::move(properties)));
}

const ShaderProperty kColor{"_Color", ShaderProperty::Kind::Color, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}};
const ShaderProperty kMainTex{"_MainTex", ShaderProperty::Kind::Texture, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}};

}  // namespace

std::vector<Ref<Shader>> MakeBuiltinShaders() {
  std::vector<Ref<Shader>> out;
  out.push_back(Make("Headless/UnlitColor",
                     {"Unlit", PropertyState(BlendMode::One, BlendMode::Zero, CullMode::Back, true, CompareFunction::LessEqual),
                      UnlitColorVertex, ColorFragment, kColorVaryings},
                     StateProperties({kColor})));
  out.push_back(Make(kImmediateShaderName,
                     {"Unlit", PropertyState(BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, CullMode::Off, true,
                                             CompareFunction::LessEqual),
                      VertexColorVertex, ColorFragment, kColorVaryings},
                     StateProperties({kColor})));
  out.push_back(Make("Headless/UnlitTexture",
                     {"Unlit", PropertyState(BlendMode::One, BlendMode::Zero, CullMode::Back, true, CompareFunction::LessEqual),
                      TextureVertex, TextureFragment, kTextureVaryings},
                     StateProperties({kColor, kMainTex})));
  out.push_back(Make(kFallbackShaderName,
                     {"ForwardLit", FixedState(BlendMode::One, BlendMode::Zero, CullMode::Back, true, CompareFunction::LessEqual),
                      LitVertex, LitFragment, kLitVaryings},
                     {kColor, kMainTex}));
  out.push_back(Make(kBlitShaderName,
                     {"Blit", FixedState(BlendMode::One, BlendMode::Zero, CullMode::Off, false, CompareFunction::Always),
                      TextureVertex, TextureFragment, kTextureVaryings},
                     {kMainTex}));
  out.push_back(Make(kLineRendererShaderName,
                     {"Unlit", FixedState(BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, CullMode::Off, false,
                                          CompareFunction::LessEqual),
                      VertexColorVertex, ColorFragment, kColorVaryings},
                     {kColor}));
  return out;
}

}  // namespace engine::internal
