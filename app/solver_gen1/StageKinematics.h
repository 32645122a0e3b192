#pragma once
// IStageKinematics: what the first-generation solver stages use of the IK library (a later one in
// the building order): the soft two-bone step of the spring stage, and the chain pass, its weighting
// and point blend, and the profile curve presets of the chain stage. The IK library implements it
// and installs it in StageKinematicsSeam at start-up; without it the body solver creates no stage
// (and says so once in the log). Main thread, inside the body solver's sequential steps.

#include <cstdint>
#include <memory>
#include <span>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/pose/ProfileCurveSet.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// A chain shape the IK library builds from a rest trunk-and-head chain; it carries a pair of floats
// the chain stage reads, and takes each frame's captured chain.
class IChainPassData {
 public:
  virtual ~IChainPassData() = default;
  virtual engine::Vector2 Pair() const = 0;
};

// A shape with its (rescaled) curve set.
struct ScaledValueRef {
  std::shared_ptr<IChainPassData> shape;
  ProfileCurveSet curves;
};

// The two shape references and the blend value handed to the chain pass.
struct StageLimbRecord {
  ScaledValueRef source;
  ScaledValueRef target;
  float blend = 0.0f;
};

// The per-arm input of the chain pass.
struct ChainSolveInputA {
  engine::Vector3 sourceUpper;
  engine::Vector3 targetUpper;
  float sourceLength = 0.0f;
  float targetLength = 0.0f;
  float fastLevel = 0.0f;
  engine::Vector3 springTarget;
  float springWeight = 0.0f;
  float springUpperLength = 0.0f;
  float springLowerLength = 0.0f;
  engine::Vector3 sourceOffset;
  engine::Vector3 targetOffset;
};

// What the chain pass returns: its first point, result point, pair of floats, scalar and whatever
// else the IK library keeps with it.
struct ChainPassResultA {
  engine::Vector3 firstPoint;
  engine::Vector3 resultPoint;
  engine::Vector2 pair;
  float scalar = 0.0f;
  std::shared_ptr<const void> data;
};

class IStageKinematics {
 public:
  static constexpr const char* kSeamName = "first-generation stage kinematics";
  // The preset pair of the alternate curve set.
  static constexpr engine::Vector2 kPresetPair{0.42281f, 0.23157f};

  virtual ~IStageKinematics() = default;
  // The soft two-bone step: the end point for a limb from its start a, a proposed point b, the
  // stage's target and weight, and the limb's two segment lengths.
  virtual engine::Vector3 SolveSoftTwoBone(engine::Vector3 a, engine::Vector3 b, engine::Vector3 target, float weight,
                                           float upperLength, float lowerLength) const = 0;
  virtual std::shared_ptr<IChainPassData> BuildChainPass(std::span<const engine::Vector3> positions,
                                                         std::span<const engine::Quaternion> rotations,
                                                         int32_t lastTrunkIndex, int32_t first,
                                                         engine::Vector3 wristSpan) const = 0;
  virtual void ApplyRotations(IChainPassData& shape, std::span<const engine::Vector3> positions,
                              std::span<const engine::Quaternion> rotations) const = 0;
  virtual ChainPassResultA SolveChains(const StageLimbRecord& record, engine::Vector3 wrist,
                                       const ChainSolveInputA& input) const = 0;
  // The pair of blend weights of a result.
  virtual engine::Vector2 WeightedPow(const ChainPassResultA& result, float scalar) const = 0;
  // The blended point (weights in [0, 1]).
  virtual engine::Vector3 LerpPoint(const ChainPassResultA& result, engine::Vector3 point,
                                    engine::Vector2 weights) const = 0;
  // A copy of curves with its keys rescaled from the first pair to the second.
  virtual ProfileCurveSet CopyKeys(const ProfileCurveSet& curves, engine::Vector2 from, engine::Vector2 to) const = 0;
  virtual ProfileCurveSet CreateAlternatePreset() const = 0;
};

using StageKinematicsSeam = SeamRegistry<IStageKinematics>;

// x clamped to [0, 1], then x^3 (x (6x - 15) + 10).
inline float SmootherStep(float x) {
  x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
  return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

}  // namespace appweave
