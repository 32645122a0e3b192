// `ChainGeometryParams`: the fourteen settings of the hand pose fit (ChainGeometrySolverHost): the
// flexion limits of a finger's three joints and of the thumb's two distal joints, the twist and
// spread limits of a finger's root joint, the angle of the thumb's bend plane and the number of fit
// iterations. Angles are degrees; the finger limits are stated for the left hand (the fit negates
// and swaps them for the right hand; the thumb limits are never mirrored).
//
// A value type: every way of making one passes each field through its clamp, so a value never
// holds an out-of-range limit (a NaN passes the clamps unchanged). Both callers of the fit pass
// Default. `ChainGeometryParamsSum` accumulates a weighted average of several values.
#pragma once

#include <array>
#include <cstdint>

namespace appweave {

class ChainGeometryParams {
 public:
  static constexpr int kFieldCount = 14;

  // Field order (also the order of ToArray and of the fourteen-float constructor).
  enum Field : int32_t {
    kTwistLimit,       // [0, 180]
    kProximalMin,      // [-180, 0]
    kProximalMax,      // [0, 180]
    kMiddleMin,        // [-180, 0]
    kMiddleMax,        // [0, 180]
    kDistalMin,        // [-180, 0]
    kDistalMax,        // [0, 180]
    kThumbPlaneAngle,  // [-180, 180]
    kThumbMiddleMin,   // [-180, 0]
    kThumbMiddleMax,   // [0, 180]
    kThumbDistalMin,   // [-180, 0]
    kThumbDistalMax,   // [0, 180]
    kSpreadLimit,      // [0, 180]
    kIterations,       // [0, 20]; rounded half to even where it is used
  };

  // 15, -45, 90, -25, 110, -15, 80, 65, 0, 90, -35, 90, 30, 2.
  static const ChainGeometryParams Default;

  // The defaults.
  constexpr ChainGeometryParams();
  // Each value clamped to its field's range.
  constexpr ChainGeometryParams(float twistLimit, float proximalMin, float proximalMax, float middleMin,
                                float middleMax, float distalMin, float distalMax, float thumbPlaneAngle,
                                float thumbMiddleMin, float thumbMiddleMax, float thumbDistalMin,
                                float thumbDistalMax, float spreadLimit, float iterations);
  // The same from the fourteen values in field order.
  static constexpr ChainGeometryParams FromArray(const std::array<float, kFieldCount>& values);

  // Below -180 gives -180, above 0 gives 0, anything else (NaN included) passes.
  static constexpr float ClampNegativeAngle(float value) { return Clamp(value, -180.0f, 0.0f); }
  // Below 0 gives 0, above 180 gives 180, anything else passes.
  static constexpr float ClampPositiveAngle(float value) { return Clamp(value, 0.0f, 180.0f); }

  constexpr float TwistLimit() const { return v_[kTwistLimit]; }
  constexpr float ProximalMin() const { return v_[kProximalMin]; }
  constexpr float ProximalMax() const { return v_[kProximalMax]; }
  constexpr float MiddleMin() const { return v_[kMiddleMin]; }
  constexpr float MiddleMax() const { return v_[kMiddleMax]; }
  constexpr float DistalMin() const { return v_[kDistalMin]; }
  constexpr float DistalMax() const { return v_[kDistalMax]; }
  constexpr float ThumbPlaneAngle() const { return v_[kThumbPlaneAngle]; }
  constexpr float ThumbMiddleMin() const { return v_[kThumbMiddleMin]; }
  constexpr float ThumbMiddleMax() const { return v_[kThumbMiddleMax]; }
  constexpr float ThumbDistalMin() const { return v_[kThumbDistalMin]; }
  constexpr float ThumbDistalMax() const { return v_[kThumbDistalMax]; }
  constexpr float SpreadLimit() const { return v_[kSpreadLimit]; }
  constexpr float Iterations() const { return v_[kIterations]; }
  constexpr const std::array<float, kFieldCount>& ToArray() const { return v_; }

  // Finger joint 1 (root), 2 (middle); any other number the distal joint.
  float GetJointMin(int32_t joint) const;
  float GetJointMax(int32_t joint) const;
  // Thumb joint 2 (middle); any other number the distal joint.
  float GetThumbJointMin(int32_t joint) const;
  float GetThumbJointMax(int32_t joint) const;

  // Copies with one field replaced, clamped like every field.
  ChainGeometryParams WithTwistLimit(float value) const { return With(kTwistLimit, value); }
  ChainGeometryParams WithJointMin(int32_t joint, float value) const;
  ChainGeometryParams WithJointMax(int32_t joint, float value) const;
  ChainGeometryParams WithThumbPlaneAngle(float value) const { return With(kThumbPlaneAngle, value); }
  ChainGeometryParams WithThumbJointMin(int32_t joint, float value) const;
  ChainGeometryParams WithThumbJointMax(int32_t joint, float value) const;
  ChainGeometryParams WithSpreadLimit(float value) const { return With(kSpreadLimit, value); }
  ChainGeometryParams WithIterations(float value) const { return With(kIterations, value); }

  // All fourteen fields equal as floats (a NaN field is never equal).
  bool Equals(const ChainGeometryParams& other) const;

  // Iterations to the nearest whole number, halves to the even one, computed in double (0.5 gives
  // 0, 1.5 gives 2, 2.5 gives 2): the fit's iteration count, 0 to 20.
  int32_t IterationCount() const;

 private:
  static constexpr float Clamp(float value, float lo, float hi) {
    return value < lo ? lo : (value > hi ? hi : value);
  }
  static constexpr float ClampField(int32_t field, float value);
  ChainGeometryParams With(int32_t field, float value) const;

  std::array<float, kFieldCount> v_{};
};

// A weighted sum of parameter values: the fourteen weighted field sums with the weight sum stored
// between the eighth and the ninth (fifteen floats, in that order).
class ChainGeometryParamsSum {
 public:
  // Adds weight times each field to its sum and weight to the weight sum.
  void Add(const ChainGeometryParams& params, float weight);
  // Every sum times the reciprocal of the weight sum, through the clamping constructor. A weight
  // sum of zero (nothing added, or weights that cancel) gives ChainGeometryParams::Default.
  ChainGeometryParams ToParams() const;

  float WeightSum() const { return sums_[kWeightSlot]; }
  const std::array<float, 15>& Sums() const { return sums_; }

 private:
  static constexpr int kWeightSlot = 8;
  static constexpr int SlotOf(int field) { return field < kWeightSlot ? field : field + 1; }

  std::array<float, 15> sums_{};
};

constexpr float ChainGeometryParams::ClampField(int32_t field, float value) {
  switch (field) {
    case kProximalMin:
    case kMiddleMin:
    case kDistalMin:
    case kThumbMiddleMin:
    case kThumbDistalMin:
      return ClampNegativeAngle(value);
    case kThumbPlaneAngle:
      return Clamp(value, -180.0f, 180.0f);
    case kIterations:
      return Clamp(value, 0.0f, 20.0f);
    default:
      return ClampPositiveAngle(value);
  }
}

constexpr ChainGeometryParams ChainGeometryParams::FromArray(const std::array<float, kFieldCount>& values) {
  ChainGeometryParams p;
  for (int32_t i = 0; i < kFieldCount; ++i) p.v_[i] = ClampField(i, values[i]);
  return p;
}

constexpr ChainGeometryParams::ChainGeometryParams(float twistLimit, float proximalMin, float proximalMax,
                                                   float middleMin, float middleMax, float distalMin,
                                                   float distalMax, float thumbPlaneAngle, float thumbMiddleMin,
                                                   float thumbMiddleMax, float thumbDistalMin,
                                                   float thumbDistalMax, float spreadLimit, float iterations)
    : v_{twistLimit,     proximalMin,    proximalMax,    middleMin,      middleMax,
         distalMin,      distalMax,      thumbPlaneAngle, thumbMiddleMin, thumbMiddleMax,
         thumbDistalMin, thumbDistalMax, spreadLimit,    iterations} {
  for (int32_t i = 0; i < kFieldCount; ++i) v_[i] = ClampField(i, v_[i]);
}

constexpr ChainGeometryParams::ChainGeometryParams()
    : ChainGeometryParams(15.0f, -45.0f, 90.0f, -25.0f, 110.0f, -15.0f, 80.0f, 65.0f, 0.0f, 90.0f, -35.0f, 90.0f,
                          30.0f, 2.0f) {}

inline constexpr ChainGeometryParams ChainGeometryParams::Default{};

}  // namespace appweave
