/*
 * Registers a small shader whose fragment function writes the property values it receives straight
 * into the colour, then blits with it and reads one pixel back. Each channel thus shows where one
 * value came from: the shader's declared default, the material, or a global texture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/Texture2D.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

// A plain transform to clip space; no varyings are passed on, since the fragment function ignores
// them.
void QuadVertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  out.position = c.objectToClip * Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
}

// Writes what the draw resolved: width / 10, the tint's blue, the texel vector's y, the mask's
// green.
void ResolvedFragment(const void* context, const float*, float* rgba) {
  const auto& c = *static_cast<const ShaderContext*>(context);
  rgba[0] = c.values[0].x / 10.0f;
  rgba[1] = c.values[1].z;
  rgba[2] = c.values[2].y;
  rgba[3] = SamplePixels(c.textures[0].pixels, {0.5f, 0.5f}, c.textures[0].filter, c.textures[0].wrap).g;
}

TEST(ShaderPropertiesTest, DeclaredPropertiesReachTheFragmentResolvedOncePerDraw) {
  test_support::RenderScope scope;
  ShaderPass pass;
  pass.name = "Resolved";
  pass.state.cull = {0, {}};
  pass.state.depthTest = {8, {}};  // always
  pass.vertex = QuadVertex;
  pass.fragment = ResolvedFragment;
  using Kind = ShaderProperty::Kind;
  // Declaration order decides the slots that ResolvedFragment reads. Values 0, 1 and 2 are _Width,
  // _Tint and _Texel, and texture 0 is _Mask; _Color, _MainTex and _Points take no place in that
  // numbering. Reordering the list means changing the indices too.
  Shader::Register(Ref<Shader>(std::make_shared<Shader>(
      "Test/Resolved", std::vector<ShaderPass>{pass},
      std::vector<ShaderProperty>{{"_Color", Kind::Color, 0, {1, 1, 1, 1}},
                                  {"_Width", Kind::Float, 2.0f, {}},
                                  {"_MainTex", Kind::Texture, 0, {}},
                                  {"_Points", Kind::Buffer, 0, {}},
                                  {"_Tint", Kind::Color, 0, {0, 0, 1, 1}},
                                  {"_Mask", Kind::Texture, 0, {}},
                                  {"_Texel", Kind::Vector, 0, {}}})));
  Ref<Material> m = Material::Create(Shader::Find("Test/Resolved"));
  Ref<Texture2D> mask = Texture2D::Create(1, 1);
  mask->SetPixels32(std::vector<Color32>{{0, 200, 0, 255}});
  // Sampling sees only applied pixels, so the mask must be applied before the draw.
  mask->Apply();
  Shader::SetGlobalTexture("_Mask", mask);  // not on the material: the global one
  m->SetColor("_Tint", Color(0, 0, 0.5f, 1));
  m->SetVector(Shader::PropertyToID("_Texel"), Vector4(0.25f, 0.4f, 0, 0));
  const Ref<RenderTexture> target = RenderTexture::Create(2, 2, 0);
  // The expected bytes are 2 / 10 * 255 = 51, 0.5 * 255 = 127.5 rounded to 128, 0.4 * 255 = 102,
  // and the mask's green, 200, unchanged.
  Graphics::Blit(Texture2D::whiteTexture(), target, *m, 0);
  // _Width keeps its declared 2; the tint and the vector are the material's.
  EXPECT_EQ(target->colorBuffer()[0], Color32(51, 128, 102, 200));
  // Globals outlive the test and its material, so the mask is taken back by hand.
  Shader::SetGlobalTexture("_Mask", {});
}

}  // namespace
}  // namespace engine
