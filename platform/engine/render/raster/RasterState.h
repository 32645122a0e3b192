#pragma once
// The fixed-function state of one draw, with the engine's numeric codes: depth compare, face
// culling (front faces are the ones whose vertices run clockwise as the viewer sees them), blend
// factors and depth writes.

#include <cstdint>

namespace engine {

enum class CompareFunction : int32_t {
  Disabled = 0,
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8,
};

enum class CullMode : int32_t { Off = 0, Front = 1, Back = 2 };

enum class BlendMode : int32_t {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

struct RasterState {
  CompareFunction depthTest = CompareFunction::LessEqual;
  bool depthWrite = true;
  CullMode cull = CullMode::Back;
  BlendMode srcBlend = BlendMode::One;
  BlendMode dstBlend = BlendMode::Zero;

  bool blends() const { return !(srcBlend == BlendMode::One && dstBlend == BlendMode::Zero); }
};

}  // namespace engine
