#pragma once

// The process-wide array pools of the application, created at first use. They share one identity
// set, so an array can lie in at most one of them. Main thread only.

#include "app/foundation/ArrayPool.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ArrayPools {
 public:
  ArrayPools() = delete;

  // Every array that currently lies in any of the four pools.
  static PooledArraySet& PooledArrays();
  static ArrayPool<engine::Vector3>& Vector3Arrays();
  static ArrayPool<engine::Quaternion>& QuaternionArrays();
  static ArrayPool<float>& FloatArrays();
  static ArrayPool<std::int32_t>& IntArrays();
};

}  // namespace appweave
