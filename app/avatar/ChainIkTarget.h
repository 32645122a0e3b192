// `ChainIkTarget`: what one end effector of a ChainIkSolver aims at: a world position and a world
// rotation, which of the two pull the chain, whether it is enabled, and a stored weight (kept,
// not read by the solve). Main thread only.
#pragma once

#include <cstdint>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ChainIkSolver;

class ChainIkTarget {
 public:
  int32_t index = 0;
  bool enabled = true;  // a disabled target has error 0 and is skipped
  int32_t jointIndex = 0;  // the end joint
  engine::Vector3 position;                              // world
  engine::Quaternion rotation = engine::Quaternion::identity;  // world
  float weight = 1.0f;
  bool usePosition = true;
  bool useRotation = true;

  void SetFromTransform(const engine::Ref<engine::Transform>& t);
  // position = lerp(position, t's, clamp01(blend)); rotation = slerp(rotation, t's, blend).
  void BlendToTransform(const engine::Ref<engine::Transform>& t, float blend);
  // Translation column and MatrixUtil::ExtractRotation.
  void SetFromMatrix(const engine::Matrix4x4& m);
  void Set(engine::Vector3 p, engine::Quaternion r) {
    position = p;
    rotation = r;
  }
  void SetPosition(engine::Vector3 p) { position = p; }
  void SetRotation(engine::Quaternion r) { rotation = r; }
  // TRS(position, rotation, 1).
  engine::Matrix4x4 GetMatrix() const;
  // 0 when disabled; else the end joint's distance to position (usePosition) plus its angle to
  // rotation in radians (useRotation; 0 when |dot| > 0.999999).
  float Error(const ChainIkSolver& solver) const;
};

}  // namespace appweave
