#pragma once
// The engine's seedable random numbers (xorshift128). Deterministic for a given seed; the
// sequence is this engine's own. Main thread only.

#include <cstdint>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

class Random {
 public:
  Random() = delete;

  // The generator's whole state, to save and restore a sequence.
  struct State {
    std::uint32_t s0, s1, s2, s3;
  };

  static void InitState(std::int32_t seed);
  static State state();
  static void SetState(State state);

  // Uniform in [0, 1], both ends included.
  static float value();
  // Uniform in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Uniform integer in [minInclusive, maxExclusive); equal bounds give min; with max < min the
  // result lies in (max, min].
  static int Range(int minInclusive, int maxExclusive);

  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  // A uniformly distributed rotation.
  static Quaternion rotation();

 private:
  static std::uint32_t NextUInt();
};

}  // namespace engine
