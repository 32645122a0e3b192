#pragma once
// ChainTarget: where a chain's end must go (model space) and which world rotation it must take.
// ChainSlot: the pole direction toward which the chain's middle joints are turned after a solve.

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct ChainTarget {
  engine::Vector3 Position;
  engine::Quaternion Rotation;  // all zero in the empty form, as the engine's default

  ChainTarget() = default;
  ChainTarget(engine::Vector3 position, engine::Quaternion rotation)
      : Position(position), Rotation(rotation) {}

  // Position = the matrix's translation, Rotation = its rotation.
  static ChainTarget FromMatrix(const engine::Matrix4x4& matrix) {
    return ChainTarget(matrix.GetPosition(), matrix.rotation());
  }
};

struct ChainSlot {
  // Unnormalised or normalised; the solve normalises it.
  engine::Vector3 Direction;

  static ChainSlot FromDirection(engine::Vector3 direction) { return ChainSlot{direction}; }
};

}  // namespace appweave
