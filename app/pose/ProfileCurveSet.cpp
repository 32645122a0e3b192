/*
 * Flattens a profile into one array of floats so that two profiles can be compared in a single
 * loop.
 */
#include "app/pose/ProfileCurveSet.h"

#include "app/pose/SolverDataRules.h"

namespace appweave {

// The rows fill indices 0 to 15 and the scalars 16 to 28. A field left out of this list would
// leave a trailing zero in the array, and Differs would not see changes to it.
std::array<float, ProfileCurveSet::kValueCount> ProfileCurveSet::ToArray() const {
  return {Row0.Key,          Row0.HalfWidth,  Row0.FrontDepth,
          Row0.BackDepth,    Row1.Key,        Row1.HalfWidth,
          Row1.FrontDepth,   Row1.BackDepth,  Row2.Key,
          Row2.HalfWidth,    Row2.FrontDepth, Row2.BackDepth,
          Row3.Key,          Row3.HalfWidth,  Row3.FrontDepth,
          Row3.BackDepth,    TopKey,          TopHalfWidth,
          TopDepth,          BottomCapRadius, HeadRadiusSide,
          HeadRadiusForward, HeadRadiusUp,    HeadRadiusDown,
          HeadOffsetForward, HeadOffsetUp,    CrossSectionExponent,
          BlendWidth,        Margin};
}

bool ProfileCurveSet::Differs(const ProfileCurveSet* other) const {
  if (other == nullptr) return true;
  const auto a = ToArray();
  const auto b = other->ToArray();
  for (size_t i = 0; i < a.size(); ++i) {
    if (solver_data::FloatDiffers(a[i], b[i])) return true;
  }
  return false;
}

}  // namespace appweave
