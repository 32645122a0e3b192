// `ProfilePresets`: the alternate torso and head profile and the pair of reference measures it was
// drawn for, and `ScaledCopy`, a copy of a profile scaled to a measured body chain. The first
// generation's chain stage pairs a scaled copy of the alternate preset with its source rig's chain.
//
// Profile lengths are in units of the body chain's length (ChainPassData::Length); a measure pair
// is (chain length, extension length) of a body chain. Pure functions, any thread.
#pragma once

#include <memory>

#include "app/pose/ProfileCurveSet.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

class ProfilePresets {
 public:
  ProfilePresets() = delete;

  // The reference measures (chain length, extension length) of the alternate preset.
  static constexpr engine::Vector2 ReferenceMeasures{0.42281f, 0.23157f};

  // A new set holding the alternate rows and scalars.
  static std::shared_ptr<ProfileCurveSet> CreateAlternate();
  // The default profile (ProfileCurveSet's constructor values), shared and never changed: the
  // studio hands it to a viewport's solver.
  static const ProfileCurveSet& DefaultProfile();

  // A copy of set scaled from the reference measures to the measured ones: keys up to 1 stay, keys
  // beyond (neck and head) are stretched by reference.y / measured.y and capped at 2; every radius,
  // offset, the blend width and the margin are multiplied by g = reference.x / measured.x (the
  // exponent is kept), so that, multiplied by the measured chain length later, they give the
  // reference measure times the preset value. A measured length that is not positive scales
  // nothing (g = 1).
  static std::shared_ptr<ProfileCurveSet> ScaledCopy(const ProfileCurveSet& set, engine::Vector2 reference,
                                                     engine::Vector2 measured);
  // The same scaled copy written over out (nothing is allocated).
  static void ScaledCopy(const ProfileCurveSet& set, engine::Vector2 reference, engine::Vector2 measured,
                         ProfileCurveSet& out);
};

}  // namespace appweave
