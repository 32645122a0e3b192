/*
 * Software versions of the view's four shaders, each a vertex function that fills varyings and a
 * fragment function that turns the interpolated varyings into a colour. Register ties each pair to
 * its render state, properties and varying count under a name, and the Create functions make
 * materials from those names. The silhouette and pose overlay shaders work as a pair: the first
 * encodes view depth into a mask, the second decodes it to dim what lies behind. The silhouette
 * masks therefore have to be drawn before the pose overlay, and with the same view.
 */
#include "app/viewport/render/ViewportRenderShaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/viewport/render/ViewShaderBuilding.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Shader.h"

namespace appweave::ViewportRenderShaders {

namespace {

namespace values = ViewportRenderValues;
using engine::BlendMode;
using engine::CompareFunction;
using engine::CullMode;
using engine::ShaderProperty;
using Kind = engine::ShaderProperty::Kind;

const engine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

using ViewShaderBuilding::FixedState;
using ViewShaderBuilding::RegisterOne;

// Takes the position as a point (w = 1), so the matrix's translation applies.
engine::Vector4 ToClip(const engine::ShaderContext& c, const engine::ShaderVertex& in) {
  return c.objectToClip * engine::Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
}

// ---- image: varyings 0-1 uv, 2 gain, 3 offset ----

void ImageVertex(const engine::ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  out.position = ToClip(c, in);
  out.varyings[0] = in.uv.x;
  out.varyings[1] = in.uv.y;
  // Gain and offset are the same at each vertex, so interpolation leaves them constant and the
  // fragment function needs no material lookup per pixel.
  out.varyings[2] = c.material->GetFloat(values::kImageGainProperty);
  out.varyings[3] = c.material->GetFloat(values::kImageOffsetProperty);
}

void ImageFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const engine::ShaderContext*>(context);
  // With no picture the colour stays black, and the result is then just the offset.
  engine::Color t(0.0f, 0.0f, 0.0f, 1.0f);
  if (!c.mainTexture.empty()) t = SamplePixels(c.mainTexture, {v[0], v[1]}, c.mainTextureFilter, c.mainTextureWrap);
  // With gain 0.8 and offset 0 a channel of 0.5 becomes 0.4. Nothing is clamped here.
  rgba[0] = t.r * v[2] + v[3];
  rgba[1] = t.g * v[2] + v[3];
  rgba[2] = t.b * v[2] + v[3];
  rgba[3] = 1.0f;
}

// ---- overlay: varyings 0-3 colour ----

void OverlayVertex(const engine::ShaderContext&, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  // The device negates y for render textures when texture rows start at the top; positions meant
  // as the device's own coordinates are handed to it pre-negated so they land where given.
  const bool deviceFlip = engine::SystemInfo::graphicsUVStartsAtTop() &&
                          engine::GraphicsDevice::Get().colorTarget().get() != nullptr;
  // With w = 1 the perspective division changes nothing, so the given x and y are already the
  // final coordinates.
  out.position = engine::Vector4(in.position.x, deviceFlip ? -in.position.y : in.position.y, in.position.z, 1.0f);
  out.varyings[0] = in.color.r, out.varyings[1] = in.color.g, out.varyings[2] = in.color.b, out.varyings[3] = in.color.a;
}

void ColorFragment(const void*, const float* v, float* rgba) {
  // One 16-byte copy: the rasteriser reads the colour back as one vector, which a single store
  // forwards to at once (four separate stores would stall it).
  std::memcpy(rgba, v, 4 * sizeof(float));
}

// ---- pose overlay: varyings 0-3 colour, 4-7 clip position, 8 view depth ----

float ViewDepth(const engine::ShaderContext& c, const engine::ShaderVertex& in) {
  // View space looks along -z.
  return -(c.worldToView * c.objectToWorld).MultiplyPoint3x4(in.position).z;
}

void PoseVertex(const engine::ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  out.position = ToClip(c, in);
  out.varyings[0] = c.color.r, out.varyings[1] = c.color.g, out.varyings[2] = c.color.b, out.varyings[3] = c.color.a;
  // The clip position travels along as varyings because the fragment function gets only varyings,
  // and it needs the position to find its mask texel.
  out.varyings[4] = out.position.x, out.varyings[5] = out.position.y;
  out.varyings[6] = out.position.z, out.varyings[7] = out.position.w;
  // Distance along the view direction in the same measure the silhouette shader encodes; a vertex
  // at view z = -2 has depth 2.
  out.varyings[8] = ViewDepth(c, in);
}

// Whether the mask holds an occluder nearer than depth at uv (point-sampled: the depth bytes must
// not be blended).
bool Occluded(const engine::Ref<engine::Texture>& mask, engine::Vector2 uv, float depth) {
  if (!mask) return false;
  const engine::PixelView view = mask->SampleView();
  if (view.empty()) return false;
  const engine::Color m = SamplePixels(view, uv, engine::FilterMode::Point, engine::TextureWrapMode::Clamp);
  // The mask is cleared to alpha 1 and covered pixels get alpha 0, so a high alpha means no
  // occluder here and red and green hold no depth.
  if (m.a >= 0.5f) return false;
  // The bias is about ten depth steps, which keeps rounding from dimming a surface at the
  // occluder's own depth: behind an occluder at 2 m, 2.005 m stays bright and 2.02 m is dimmed.
  return depth > DecodeMaskDepth(m.r, m.g) + values::kOcclusionBias;
}

void PoseFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const engine::ShaderContext*>(context);
  rgba[0] = v[0], rgba[1] = v[1], rgba[2] = v[2], rgba[3] = v[3];
  // A zero w would divide by zero below; such a fragment keeps its full colour.
  if (!(v[7] != 0.0f)) return;
  // The masks were drawn with this view, so the fragment's own position picks its mask texel.
  const engine::Vector2 uv(v[4] / v[7] * 0.5f + 0.5f, v[5] / v[7] * 0.5f + 0.5f);
  if (Occluded(c.material->GetTexture(values::kMaskTextureProperty), uv, v[8]) ||
      Occluded(c.material->GetTexture(values::kGlobalTextureProperty), uv, v[8])) {
    // Applied once even when both masks hide the fragment, and alpha is kept, so the colour
    // darkens without turning more transparent.
    rgba[0] *= values::kDimFactor, rgba[1] *= values::kDimFactor, rgba[2] *= values::kDimFactor;
  }
}

// ---- silhouette: varying 0 view depth ----

void SilhouetteVertex(const engine::ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  out.position = ToClip(c, in);
  out.varyings[0] = ViewDepth(c, in);
}

void SilhouetteFragment(const void*, const float* v, float* rgba) {
  EncodeMaskDepth(v[0], rgba[0], rgba[1]);
  // Blue is unused by the decoding; alpha 0 marks the pixel as covered.
  rgba[2] = 0.0f;
  rgba[3] = 0.0f;
}

}  // namespace

// For 2.3 m the product 2355.2 rounds to 2355, which is 9 * 256 + 51, so red is 9/255 and green
// 51/255. Negative depths become 0, and depths from about 64 m up saturate at 65535.
void EncodeMaskDepth(float metres, float& red, float& green) {
  const float steps = std::clamp(std::nearbyint(metres * values::kMaskDepthScale), 0.0f, 65535.0f);
  // The clamp lets NaN through, and casting that to int would be undefined, so it is stored as the
  // farthest depth.
  const int value = std::isfinite(steps) ? static_cast<int>(steps) : 65535;
  red = static_cast<float>(value >> 8) / 255.0f;
  green = static_cast<float>(value & 0xFF) / 255.0f;
}

float DecodeMaskDepth(float red, float green) {
  // Each byte is rounded on its own before they are joined, since a small error in red would
  // otherwise count 256 times. Bytes 9 and 51 give 2355 / 1024, about 2.2998 m.
  const float high = std::nearbyint(red * 255.0f);
  const float low = std::nearbyint(green * 255.0f);
  return (high * 256.0f + low) / values::kMaskDepthScale;
}

// The last number of each pass matches the varyings its vertex function writes (4, 4, 9 and 1), so
// a new varying means raising it as well.
void Register() {
  RegisterOne(values::kImageShader,
              {"Image", FixedState(BlendMode::One, BlendMode::Zero, CompareFunction::Always, false, CullMode::Off),
               ImageVertex, ImageFragment, 4},
              {{"_MainTex", Kind::Texture, 0.0f, kWhite},
               {std::string(values::kImageOffsetProperty), Kind::Float, 0.0f, kWhite},
               {std::string(values::kImageGainProperty), Kind::Float, 1.0f, kWhite}});
  RegisterOne(values::kOverlayShader,
              {"Overlay",
               FixedState(BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, CompareFunction::Always, false, CullMode::Off),
               OverlayVertex, ColorFragment, 4},
              {});
  RegisterOne(values::kPoseOverlayShader,
              {"Overlay",
               FixedState(BlendMode::SrcAlpha, BlendMode::OneMinusSrcAlpha, CompareFunction::Always, false, CullMode::Off),
               PoseVertex, PoseFragment, 9},
              {{std::string(values::kColorProperty), Kind::Color, 0.0f, kWhite},
               {std::string(values::kMaskTextureProperty), Kind::Texture, 0.0f, kWhite},
               {std::string(values::kGlobalTextureProperty), Kind::Texture, 0.0f, kWhite}});
  // Depth test and write keep the nearest surface's depth in each pixel, and One/Zero blending
  // stores the encoded bytes unmixed, without which they would not decode.
  RegisterOne(values::kSilhouetteShader,
              {"Silhouette", FixedState(BlendMode::One, BlendMode::Zero, CompareFunction::LessEqual, true, CullMode::Off),
               SilhouetteVertex, SilhouetteFragment, 1},
              {});
}

namespace {

engine::Ref<engine::Material> CreateWith(std::string_view shader) {
  // One missing shader registers all four again, replacing those already there.
  if (!engine::Shader::Find(shader)) Register();
  return engine::Material::Create(std::string(shader));
}

}  // namespace

engine::Ref<engine::Material> CreateImageMaterial() {
  engine::Ref<engine::Material> material = CreateWith(values::kImageShader);
  // Gain 1 and offset 0 show the picture unchanged until a caller sets other values.
  material->SetFloat(values::kImageGainProperty, 1.0f);
  material->SetFloat(values::kImageOffsetProperty, 0.0f);
  return material;
}

engine::Ref<engine::Material> CreateOverlayMaterial() { return CreateWith(values::kOverlayShader); }
engine::Ref<engine::Material> CreatePoseOverlayMaterial() { return CreateWith(values::kPoseOverlayShader); }
engine::Ref<engine::Material> CreateSilhouetteMaterial() { return CreateWith(values::kSilhouetteShader); }

}  // namespace appweave::ViewportRenderShaders
