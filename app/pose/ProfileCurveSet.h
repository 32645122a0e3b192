#pragma once
// ProfileCurveSet: the torso and head shape the torso-relative hand placement reads (four
// cross-section rows along the body chain and thirteen scalars, lengths in units of the body
// chain's length); held as the Profile part of the first-generation solver data.

#include <array>
#include <memory>
#include <tuple>

#include "platform/engine/base/JsonField.h"

namespace appweave {

struct ProfileKey {
  float Key = 0.0f;         // chain parameter of the row (0 .. 2)
  float HalfWidth = 0.0f;   // side axis
  float FrontDepth = 0.0f;  // toward the front
  float BackDepth = 0.0f;   // toward the back

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Key", &ProfileKey::Key),
                      engine::JsonField("HalfWidth", &ProfileKey::HalfWidth),
                      engine::JsonField("FrontDepth", &ProfileKey::FrontDepth),
                      engine::JsonField("BackDepth", &ProfileKey::BackDepth)};
  }
};

struct ProfileCurveSet {
  static constexpr int kValueCount = 29;

  ProfileKey Row0{0.0f, 0.4959f, 0.3623f, 0.4606f};
  ProfileKey Row1{0.5818f, 0.5003f, 0.4025f, 0.4106f};
  ProfileKey Row2{1.1382f, 0.504f, 0.3964f, 0.3985f};
  ProfileKey Row3{1.4952f, 0.4945f, 0.3685f, 0.3123f};
  float TopKey = 1.7646f;
  float TopHalfWidth = 0.13f;
  float TopDepth = 0.13f;
  float BottomCapRadius = 0.5719f;
  float HeadRadiusSide = 0.3313f;
  float HeadRadiusForward = 0.4506f;
  float HeadRadiusUp = 0.4612f;
  float HeadRadiusDown = 0.4231f;
  float HeadOffsetForward = 0.04f;
  float HeadOffsetUp = 0.2308f;
  float CrossSectionExponent = 2.5f;
  float BlendWidth = 0.05f;
  float Margin = 0.07f;

  std::shared_ptr<ProfileCurveSet> Clone() const {
    return std::make_shared<ProfileCurveSet>(*this);
  }
  // The four rows (Key, HalfWidth, FrontDepth, BackDepth each), then the thirteen scalars.
  std::array<float, kValueCount> ToArray() const;
  // True for none, or when any of the 29 values differs under the float rule.
  bool Differs(const ProfileCurveSet* other) const;

  static constexpr auto JsonFields() {
    using T = ProfileCurveSet;
    using engine::JsonField;
    return std::tuple{JsonField("Row0", &T::Row0),
                      JsonField("Row1", &T::Row1),
                      JsonField("Row2", &T::Row2),
                      JsonField("Row3", &T::Row3),
                      JsonField("TopKey", &T::TopKey),
                      JsonField("TopHalfWidth", &T::TopHalfWidth),
                      JsonField("TopDepth", &T::TopDepth),
                      JsonField("BottomCapRadius", &T::BottomCapRadius),
                      JsonField("HeadRadiusSide", &T::HeadRadiusSide),
                      JsonField("HeadRadiusForward", &T::HeadRadiusForward),
                      JsonField("HeadRadiusUp", &T::HeadRadiusUp),
                      JsonField("HeadRadiusDown", &T::HeadRadiusDown),
                      JsonField("HeadOffsetForward", &T::HeadOffsetForward),
                      JsonField("HeadOffsetUp", &T::HeadOffsetUp),
                      JsonField("CrossSectionExponent", &T::CrossSectionExponent),
                      JsonField("BlendWidth", &T::BlendWidth),
                      JsonField("Margin", &T::Margin)};
  }
};

}  // namespace appweave
