/*
 * Supplies torso and head profiles as ProfileCurveSet values: a fixed alternate set, one shared
 * default, and copies rescaled from one body chain's measures to another's. The allocating
 * ScaledCopy makes a fresh set and hands it to the in-place overload, so both give the same
 * numbers. Keys are remapped along the chain, while lengths share one common factor.
 */
#include "app/ik/ProfilePresets.h"

#include <algorithm>

namespace appweave {

std::shared_ptr<ProfileCurveSet> ProfilePresets::CreateAlternate() {
  auto set = std::make_shared<ProfileCurveSet>();
  set->Row0 = {0.0f, 0.3717f, 0.2445f, 0.2445f};
  set->Row1 = {0.4798f, 0.3551f, 0.2302f, 0.1956f};
  set->Row2 = {0.975f, 0.3712f, 0.2343f, 0.1858f};
  set->Row3 = {1.575f, 0.3571f, 0.218f, 0.1956f};
  set->TopKey = 1.7758f;
  set->TopHalfWidth = 0.1272f;
  set->TopDepth = 0.1272f;
  set->BottomCapRadius = 0.2445f;
  set->HeadRadiusSide = 0.2f;
  set->HeadRadiusForward = 0.2641f;
  set->HeadRadiusUp = 0.2376f;
  set->HeadRadiusDown = 0.2152f;
  set->HeadOffsetForward = 0.0239f;
  set->HeadOffsetUp = 0.2779f;
  set->CrossSectionExponent = 2.5f;
  set->BlendWidth = 0.0489f;
  set->Margin = 0.0685f;
  return set;
}

const ProfileCurveSet& ProfilePresets::DefaultProfile() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const ProfileCurveSet profile;
  return profile;
}

std::shared_ptr<ProfileCurveSet> ProfilePresets::ScaledCopy(const ProfileCurveSet& set, engine::Vector2 reference,
                                                            engine::Vector2 measured) {
  auto copy = std::make_shared<ProfileCurveSet>();
  ScaledCopy(set, reference, measured, *copy);
  return copy;
}

void ProfilePresets::ScaledCopy(const ProfileCurveSet& set, engine::Vector2 reference, engine::Vector2 measured,
                                ProfileCurveSet& out) {
  // The full assignment carries over what is not rescaled below, such as CrossSectionExponent, and
  // overwrites whatever out held.
  out = set;
  ProfileCurveSet* copy = &out;
  const float g = measured.x > 0.0f ? reference.x / measured.x : 1.0f;
  // The part beyond the split joint (parameter 1) is stretched by the ratio of the extensions; a
  // zero measured extension stretches every such key to the cap.
  const auto remap = [&](float key) {
    if (key <= 1.0f) return key;
    // With reference.y 0.23157 and measured.y 0.3, key 1.575 becomes 0.575 * 0.7719 + 1, about
    // 1.444; with measured.y 0.1 it would reach 2.33 and is capped at 2.
    return measured.y > 0.0f ? std::min((key - 1.0f) * reference.y / measured.y + 1.0f, 2.0f) : 2.0f;
  };
  for (ProfileKey* row : {&copy->Row0, &copy->Row1, &copy->Row2, &copy->Row3}) {
    row->Key = remap(row->Key);
    row->HalfWidth *= g;
    row->FrontDepth *= g;
    row->BackDepth *= g;
  }
  copy->TopKey = remap(copy->TopKey);
  for (float* value : {&copy->TopHalfWidth, &copy->TopDepth, &copy->BottomCapRadius, &copy->HeadRadiusSide,
                       &copy->HeadRadiusForward, &copy->HeadRadiusUp, &copy->HeadRadiusDown, &copy->HeadOffsetForward,
                       &copy->HeadOffsetUp, &copy->BlendWidth, &copy->Margin}) {
    *value *= g;
  }
}

}  // namespace appweave
