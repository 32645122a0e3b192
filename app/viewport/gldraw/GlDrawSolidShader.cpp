/*
 * Registers a single-pass shader that lights a plain colour per vertex. Vertex places the point,
 * works out a brightness from the normal and two material floats, and passes the shaded colour
 * through the varyings to Fragment, which writes it out unchanged. Blending, culling and depth are
 * tied to material properties by name, so one shader can serve materials with different states.
 */
#include "app/viewport/gldraw/GlDrawSolidShader.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/viewport/gldraw/GlDrawLiterals.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Shader.h"

namespace appweave {

namespace {

using engine::ShaderProperty;
using engine::Vector3;
namespace L = GlDrawLiterals;

// Red, green, blue and alpha: must match the slots Vertex writes and Fragment reads.
constexpr int kVaryings = 4;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void Vertex(const engine::ShaderContext& c, const engine::ShaderVertex& in, engine::raster::ClipVertex& out) {
  out.position = c.objectToClip * engine::Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
  float shade = 1.0f;
  const Vector3 normal = c.objectToWorld.MultiplyVector(in.normal).normalized();
  // A vertex without a usable normal keeps shade 1 and so shows its plain colour.
  if (normal != Vector3::zero) {
    const float a = c.material->GetFloat(L::kShading);
    const float b = Clamp01(c.material->GetFloat(L::kCameraLight));
    // Key light: it travels along kKeyLightDirection and falls on faces turned against it.
    static const Vector3 kKeyLight = L::kKeyLightDirection.normalized();
    const float key = std::fmax(0.0f, -Vector3::Dot(normal, kKeyLight));
    // Camera light: in view space the camera sits at the origin, so the way to it is −position.
    // (The view matrix's mirrored z turns both vectors alike and keeps their dot product.)
    const Vector3 world = c.objectToWorld.MultiplyPoint3x4(in.position);
    const Vector3 view = c.worldToView.MultiplyPoint3x4(world);
    const Vector3 viewNormal = c.worldToView.MultiplyVector(normal).normalized();
    const float fromCamera = std::fmax(0.0f, Vector3::Dot(viewNormal, (-view).normalized()));
    // Blends from key light to camera light: key 0.2, fromCamera 0.8 and b 0.5 give 0.5.
    const float lambert = key + (fromCamera - key) * b;
    // With a at 0 the colour stays unlit; a = 0.6 and lambert 0.5 give 0.4 + 0.3 = 0.7.
    shade = 1.0f - a + a * lambert;
  }
  out.varyings[0] = c.color.r * shade;
  out.varyings[1] = c.color.g * shade;
  out.varyings[2] = c.color.b * shade;
  // Alpha is left unshaded, so lighting does not change transparency.
  out.varyings[3] = c.color.a;
}

void Fragment(const void*, const float* v, float* rgba) {
  rgba[0] = v[0], rgba[1] = v[1], rgba[2] = v[2], rgba[3] = v[3];
}

engine::PassStateValue FromProperty(std::string_view name, int fallback) { return {fallback, std::string(name)}; }

}  // namespace

void RegisterGlDrawSolidShader() {
  engine::ShaderPass pass;
  pass.name = "Solid";
  pass.state.srcBlend = FromProperty(L::kSrcBlend, static_cast<int>(engine::BlendMode::SrcAlpha));
  pass.state.dstBlend = FromProperty(L::kDstBlend, static_cast<int>(engine::BlendMode::OneMinusSrcAlpha));
  pass.state.cull = FromProperty(L::kCull, static_cast<int>(engine::CullMode::Back));
  pass.state.depthWrite = FromProperty(L::kZWrite, 1);
  pass.state.depthTest = FromProperty(L::kZTest, static_cast<int>(engine::CompareFunction::LessEqual));
  pass.vertex = Vertex;
  pass.fragment = Fragment;
  pass.varyingCount = kVaryings;
  std::vector<ShaderProperty> properties = {
      {std::string(L::kColor), ShaderProperty::Kind::Color, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
      {std::string(L::kShading), ShaderProperty::Kind::Float, 0.0f, {}},
      {std::string(L::kCameraLight), ShaderProperty::Kind::Float, 0.0f, {}},
  };
  // These names must stay the same as those bound to the pass state above.
  for (std::string_view state : {L::kSrcBlend, L::kDstBlend, L::kCull, L::kZWrite, L::kZTest}) {
    properties.push_back({std::string(state), ShaderProperty::Kind::Int, 0.0f, {}});
  }
  // The properties are moved because nothing uses them afterwards; the pass is copied into its
  // list.
  engine::Shader::Register(engine::Ref<engine::Shader>(std::make_shared<engine::Shader>(
      std::string(L::kSolidShader), std::vector<engine::ShaderPass>{pass}, std::move(properties))));
}

}  // namespace appweave
