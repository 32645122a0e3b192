// The profile scalars the range graph edits, by their place in the profile's stored order: end
// level height, half-width and half-depth; base depth; cap half-width, vertical radius, back and
// front extent, backward offset of the centre, centre height above the profile's top; base curve
// exponent. Shared by the control's editing and its drawing.
#pragma once

#include <array>

#include "app/pose/ProfileCurveSet.h"

namespace appweave::ui::RangeGraphScalars {

enum Scalar {
  kEndKey,
  kEndWidth,
  kEndDepth,
  kBaseDepth,
  kCapWidth,
  kCapRadius,
  kCapBack,
  kCapFront,
  kCapOffset,
  kCapHeight,
  kBaseExponent
};

inline constexpr std::array<float ProfileCurveSet::*, 11> kFields{
    &ProfileCurveSet::TopKey,          &ProfileCurveSet::TopHalfWidth,   &ProfileCurveSet::TopDepth,
    &ProfileCurveSet::BottomCapRadius, &ProfileCurveSet::HeadRadiusSide, &ProfileCurveSet::HeadRadiusForward,
    &ProfileCurveSet::HeadRadiusUp,    &ProfileCurveSet::HeadRadiusDown, &ProfileCurveSet::HeadOffsetForward,
    &ProfileCurveSet::HeadOffsetUp,    &ProfileCurveSet::CrossSectionExponent};

inline float& S(ProfileCurveSet& p, Scalar s) { return p.*kFields[s]; }
inline float S(const ProfileCurveSet& p, Scalar s) { return p.*kFields[s]; }

}  // namespace appweave::ui::RangeGraphScalars
