#pragma once
// Two 2D points in four floats (0.5 each unless given): First is (f0, f1), Second (f2, f3). Part
// of the drawing kit's small types; nothing in the studio uses it.

#include "platform/engine/math/Vector2.h"

namespace appweave {

class GlVector2Pair {
 public:
  GlVector2Pair() = default;
  GlVector2Pair(float f0, float f1, float f2, float f3) : f0_(f0), f1_(f1), f2_(f2), f3_(f3) {}

  engine::Vector2 First() const { return {f0_, f1_}; }
  engine::Vector2 Second() const { return {f2_, f3_}; }

 private:
  float f0_ = 0.5f;
  float f1_ = 0.5f;
  float f2_ = 0.5f;
  float f3_ = 0.5f;
};

}  // namespace appweave
