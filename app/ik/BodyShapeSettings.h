// `BodyShapeSettings`: the shared settings asset of the body shapes that the arm clearance keeps
// hand targets out of: a torso volume and a pelvis volume, in metres of the hips' rest space (y
// up from the hip joint, +z forward). Loaded once per process from the resources
// ("IK/BodyShapeSettings", see IkTexts.h); the values are authored data, documented in the
// README ("IK body shapes").
//
// `TorsoSettings` and `PelvisSettings` are its two records. Main thread only.
#pragma once

#include <tuple>

#include "app/ik/DeformerParams.h"
#include "platform/engine/base/JsonField.h"
#include "platform/engine/core/ScriptableObject.h"

namespace appweave {

struct TorsoSettings {
  float ReferenceHeight = 0.0f;  // torso height (hips to shoulder joint line) the shape is authored for
  float BaseHeight = 0.0f;       // height of the ellipsoid's bottom above the hip joint
  float RadiusX = 0.0f;          // half width, half height and half depth of the ellipsoid
  float RadiusY = 0.0f;
  float RadiusZ = 0.0f;
  float BulgeAmplitude = 1.0f;
  float BulgeSharpness = 4.0f;
  float BulgeCentre = 0.0f;
  float BulgeFront = 0.0f;  // query shift, metres: positive pulls the surface in
  float BulgeSide = 0.0f;
  float BulgeBack = 0.0f;
  BendParams Bend;

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("ReferenceHeight", &TorsoSettings::ReferenceHeight),
                      engine::JsonField("BaseHeight", &TorsoSettings::BaseHeight),
                      engine::JsonField("RadiusX", &TorsoSettings::RadiusX),
                      engine::JsonField("RadiusY", &TorsoSettings::RadiusY),
                      engine::JsonField("RadiusZ", &TorsoSettings::RadiusZ),
                      engine::JsonField("BulgeAmplitude", &TorsoSettings::BulgeAmplitude),
                      engine::JsonField("BulgeSharpness", &TorsoSettings::BulgeSharpness),
                      engine::JsonField("BulgeCentre", &TorsoSettings::BulgeCentre),
                      engine::JsonField("BulgeFront", &TorsoSettings::BulgeFront),
                      engine::JsonField("BulgeSide", &TorsoSettings::BulgeSide),
                      engine::JsonField("BulgeBack", &TorsoSettings::BulgeBack),
                      engine::JsonField("Bend", &TorsoSettings::Bend)};
  }
};

struct PelvisSettings {
  float ReferenceHeight = 0.0f;
  float BaseHeight = 0.0f;
  float RadiusX = 0.0f;
  float RadiusY = 0.0f;
  float RadiusZ = 0.0f;
  float TaperAmount = 0.0f;
  float TaperFront = 0.0f;
  float TaperSide = 0.0f;
  float TaperBack = 0.0f;
  float BlendRange = 0.0f;  // value distance over which pelvis and torso blend smoothly
  float MinWidthX = 0.0f;   // fractions of RadiusX and RadiusZ kept at a pelvis width of 0
  float MinWidthZ = 0.0f;
  BendParams Bend;
  SagParams Sag;
  BumpParams Bump;

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("ReferenceHeight", &PelvisSettings::ReferenceHeight),
                      engine::JsonField("BaseHeight", &PelvisSettings::BaseHeight),
                      engine::JsonField("RadiusX", &PelvisSettings::RadiusX),
                      engine::JsonField("RadiusY", &PelvisSettings::RadiusY),
                      engine::JsonField("RadiusZ", &PelvisSettings::RadiusZ),
                      engine::JsonField("TaperAmount", &PelvisSettings::TaperAmount),
                      engine::JsonField("TaperFront", &PelvisSettings::TaperFront),
                      engine::JsonField("TaperSide", &PelvisSettings::TaperSide),
                      engine::JsonField("TaperBack", &PelvisSettings::TaperBack),
                      engine::JsonField("BlendRange", &PelvisSettings::BlendRange),
                      engine::JsonField("MinWidthX", &PelvisSettings::MinWidthX),
                      engine::JsonField("MinWidthZ", &PelvisSettings::MinWidthZ),
                      engine::JsonField("Bend", &PelvisSettings::Bend),
                      engine::JsonField("Sag", &PelvisSettings::Sag),
                      engine::JsonField("Bump", &PelvisSettings::Bump)};
  }
};

class BodyShapeSettings : public engine::ScriptableObject {
 public:
  BodyShapeSettings() = default;
  BodyShapeSettings(const BodyShapeSettings& other) = default;

  // The process's one copy: on first use (and after it was destroyed) the asset is loaded from
  // the resources, checked (Validate) and copied. A missing asset throws InvalidDataError naming
  // the resource; an inconsistent one throws InvalidDataError naming the value. Editing the copy
  // changes every later shape build.
  static BodyShapeSettings& Instance();

  // Throws InvalidDataError naming the first bad value: a value that is not finite, a radius or
  // FullBend that is not positive, a minimum width outside [0, 1].
  void Validate() const;

  TorsoSettings& Torso() { return torso_; }
  const TorsoSettings& Torso() const { return torso_; }
  PelvisSettings& Pelvis() { return pelvis_; }
  const PelvisSettings& Pelvis() const { return pelvis_; }

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Torso", &BodyShapeSettings::torso_),
                      engine::JsonField("Pelvis", &BodyShapeSettings::pelvis_)};
  }

 private:
  TorsoSettings torso_;
  PelvisSettings pelvis_;
};

}  // namespace appweave
