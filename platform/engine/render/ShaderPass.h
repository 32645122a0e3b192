#pragma once
// One pass of a shader written in C++: its render state (each value fixed or read from a named
// integer property of the material), a vertex function and a fragment function.
//
// The vertex function gets the draw's context and one vertex (attributes for mesh and immediate
// draws; only vertex and instance ids for procedural draws, which read the material's buffers)
// and writes the clip position (GL form) and its varyings. The fragment function gets the
// context back and the interpolated varyings and writes RGBA in 0..1. Both run with the
// context's values fixed for the whole draw; fragments may run on several threads at once.

#include <array>
#include <string>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/MaterialPropertyBlock.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/render/raster/ClipVertex.h"
#include "platform/engine/render/raster/RasterState.h"

namespace engine {

class Material;

struct ShaderVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  int vertexId = 0;
  int instanceId = 0;
};

// A texture as one draw samples it.
struct BoundTexture {
  PixelView pixels;  // empty when there is nothing to sample
  FilterMode filter = FilterMode::Bilinear;
  TextureWrapMode wrap = TextureWrapMode::Repeat;
};

// Per-draw values a pass reads. Matrices are GL form (projection maps view depth to -1..1).
struct ShaderContext {
  Matrix4x4 objectToWorld = Matrix4x4::identity;
  Matrix4x4 worldToView = Matrix4x4::identity;
  Matrix4x4 projection = Matrix4x4::identity;
  Matrix4x4 objectToClip = Matrix4x4::identity;  // projection × worldToView × objectToWorld
  const Material* material = nullptr;            // never null while a pass runs
  const MaterialPropertyBlock* block = nullptr;  // overrides, may be null
  // Resolved once per draw from the material (block first): "_Color" (white when missing) and
  // the "_MainTex" pixels (empty when missing).
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  PixelView mainTexture;
  FilterMode mainTextureFilter = FilterMode::Bilinear;
  TextureWrapMode mainTextureWrap = TextureWrapMode::Repeat;
  // The shader's other declared properties ("_Color" and "_MainTex" aside; Matrix and Buffer ones
  // skipped), resolved once per draw in declaration order so that fragment functions read them
  // without lookups: Texture properties into textures (the material's, else the global one),
  // the rest into values (Float and Int: x; Color: r, g, b, a; Vector: x, y, z, w) from the
  // property block (floats and colours), else the material, else the declared default
  // (defaultFloat, or defaultColor for colours and vectors). Properties past the arrays' sizes
  // are not resolved.
  std::array<BoundTexture, 4> textures;
  std::array<Vector4, 8> values;
  // Lighting: direction the light travels (world, unit), its colour × intensity, and ambient.
  Vector3 lightDirection{0.0f, 0.0f, 1.0f};
  Color lightColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color ambient{0.25f, 0.25f, 0.25f, 1.0f};
};

using ShaderVertexFunction = void (*)(const ShaderContext& context, const ShaderVertex& in, raster::ClipVertex& out);
using ShaderFragmentFunction = void (*)(const void* context, const float* varyings, float* rgbaOut);

// A render-state value: fixed, or the integer value of a material property (the fixed value
// when the material does not hold it).
struct PassStateValue {
  int fixed = 0;
  std::string property;
};

struct PassRenderState {
  PassStateValue depthTest{static_cast<int>(CompareFunction::LessEqual), {}};
  PassStateValue depthWrite{1, {}};
  PassStateValue cull{static_cast<int>(CullMode::Back), {}};
  PassStateValue srcBlend{static_cast<int>(BlendMode::One), {}};
  PassStateValue dstBlend{static_cast<int>(BlendMode::Zero), {}};
};

struct ShaderPass {
  std::string name;
  PassRenderState state;
  ShaderVertexFunction vertex = nullptr;
  ShaderFragmentFunction fragment = nullptr;
  int varyingCount = 0;
};

// A shader property and the value a material starts with.
struct ShaderProperty {
  enum class Kind { Float, Int, Color, Texture, Matrix, Buffer, Vector };
  std::string name;
  Kind kind = Kind::Float;
  float defaultFloat = 0.0f;
  Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace engine
