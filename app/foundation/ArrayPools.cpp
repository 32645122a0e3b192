/*
 * Function-local statics hold the set and the pools, and each pool keeps a reference to that one
 * set.
 */
#include "app/foundation/ArrayPools.h"

namespace appweave {

PooledArraySet& ArrayPools::PooledArrays() {
  static PooledArraySet set;
  return set;
}

ArrayPool<engine::Vector3>& ArrayPools::Vector3Arrays() {
  // Evaluating the argument finishes the set first, so it is destroyed after the pool that refers
  // to it.
  static ArrayPool<engine::Vector3> pool(PooledArrays());
  return pool;
}

ArrayPool<engine::Quaternion>& ArrayPools::QuaternionArrays() {
  static ArrayPool<engine::Quaternion> pool(PooledArrays());
  return pool;
}

ArrayPool<float>& ArrayPools::FloatArrays() {
  static ArrayPool<float> pool(PooledArrays());
  return pool;
}

ArrayPool<std::int32_t>& ArrayPools::IntArrays() {
  static ArrayPool<std::int32_t> pool(PooledArrays());
  return pool;
}

}  // namespace appweave
