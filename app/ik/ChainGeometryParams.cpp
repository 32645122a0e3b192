/*
 * Reads and replaces single limits by joint number and averages several parameter sets by weight.
 * Replaced and averaged values both pass through FromArray, so its clamps apply to them as well.
 */
#include "app/ik/ChainGeometryParams.h"

#include <cmath>

namespace appweave {

float ChainGeometryParams::GetJointMin(int32_t joint) const {
  return joint == 1 ? ProximalMin() : (joint == 2 ? MiddleMin() : DistalMin());
}

float ChainGeometryParams::GetJointMax(int32_t joint) const {
  return joint == 1 ? ProximalMax() : (joint == 2 ? MiddleMax() : DistalMax());
}

float ChainGeometryParams::GetThumbJointMin(int32_t joint) const {
  return joint == 2 ? ThumbMiddleMin() : ThumbDistalMin();
}

float ChainGeometryParams::GetThumbJointMax(int32_t joint) const {
  return joint == 2 ? ThumbMiddleMax() : ThumbDistalMax();
}

ChainGeometryParams ChainGeometryParams::With(int32_t field, float value) const {
  std::array<float, kFieldCount> values = v_;
  // The index is used unchecked, so field must lie in [0, kFieldCount). FromArray clamps the other
  // fields again, which leaves them unchanged because they are already in range.
  values[field] = value;
  return FromArray(values);
}

ChainGeometryParams ChainGeometryParams::WithJointMin(int32_t joint, float value) const {
  return With(joint == 1 ? kProximalMin : (joint == 2 ? kMiddleMin : kDistalMin), value);
}

ChainGeometryParams ChainGeometryParams::WithJointMax(int32_t joint, float value) const {
  return With(joint == 1 ? kProximalMax : (joint == 2 ? kMiddleMax : kDistalMax), value);
}

ChainGeometryParams ChainGeometryParams::WithThumbJointMin(int32_t joint, float value) const {
  return With(joint == 2 ? kThumbMiddleMin : kThumbDistalMin, value);
}

ChainGeometryParams ChainGeometryParams::WithThumbJointMax(int32_t joint, float value) const {
  return With(joint == 2 ? kThumbMiddleMax : kThumbDistalMax, value);
}

bool ChainGeometryParams::Equals(const ChainGeometryParams& other) const {
  for (int32_t i = 0; i < kFieldCount; ++i) {
    // A float comparison, so 0 and -0 count as equal.
    if (!(v_[i] == other.v_[i])) return false;
  }
  return true;
}

int32_t ChainGeometryParams::IterationCount() const {
  // std::nearbyint in the default rounding mode sends exact halves to the even neighbour; the
  // clamp to [0, 20] bounds the cast (a NaN count runs no iteration).
  const double rounded = std::nearbyint(static_cast<double>(Iterations()));
  // The comparison is false for NaN, which keeps it away from the integer cast, where it would be
  // undefined behaviour.
  return rounded >= 0.0 ? static_cast<int32_t>(rounded) : 0;
}

void ChainGeometryParamsSum::Add(const ChainGeometryParams& params, float weight) {
  const auto& values = params.ToArray();
  for (int field = 0; field < ChainGeometryParams::kFieldCount; ++field) {
    // Slot 8 holds the weight, so fields 8 to 13 go to slots 9 to 14.
    sums_[SlotOf(field)] += weight * values[field];
  }
  sums_[kWeightSlot] += weight;
}

ChainGeometryParams ChainGeometryParamsSum::ToParams() const {
  if (sums_[kWeightSlot] == 0.0f) return ChainGeometryParams::Default;
  // Twist limits 10 and 30 with weights 1 and 3 sum to 100; times 1/4 that gives 25. Negative
  // weights can push an average out of range, which the clamps in FromArray catch.
  const float scale = 1.0f / sums_[kWeightSlot];
  std::array<float, ChainGeometryParams::kFieldCount> values{};
  for (int field = 0; field < ChainGeometryParams::kFieldCount; ++field) values[field] = sums_[SlotOf(field)] * scale;
  return ChainGeometryParams::FromArray(values);
}

}  // namespace appweave
