// The parameter records of the body-field deformers: plain mutable records that the shape
// builders fill from the body-shape settings. Lengths are metres of the shape's space; Front,
// Side and Back weight a deformation by horizontal direction (see FieldShaping::AngularWeight).
// A deformer moves the query point, so the surface moves the opposite way: a positive bulge or
// taper pulls the surface in, a positive bump or bend shift pushes it along its direction's
// opposite (see each field's header).
#pragma once

#include <tuple>

#include "platform/engine/base/JsonField.h"

namespace appweave {

struct BulgeParams {
  float Amplitude = 1.0f;  // scale of the query shift at the bulge's peak
  float Sharpness = 4.0f;
  float Height = 0.0f;  // half height of the bulged band, metres
  float Centre = 0.5f;  // peak position in [0, 1] of the band
  float Front = 0.0f;
  float Side = 0.0f;
  float Back = 0.0f;
};

struct TaperParams {
  float Amount = 1.0f;   // query shift at the top (positive) or at the bottom (negative)
  float RadiusX = 0.0f;  // stored with the params; the field does not read them
  float Height = 0.0f;   // half height of the tapered band, metres
  float RadiusZ = 0.0f;
  float Front = 0.0f;
  float Side = 0.0f;
  float Back = 0.0f;
};

struct ScaleParams {
  float X = 1.0f;
  float Y = 1.0f;
  float Z = 1.0f;
};

struct BendParams {
  float Amplitude = 0.0f;  // query shift at the window's peak at a full bend, metres
  float Sharpness = 4.0f;
  float Centre = 0.5f;
  float Front = 0.0f;
  float Side = 0.0f;
  float Back = 0.0f;
  // The bend angle (degrees) times 57.29578 at which the bend has its full effect.
  float FullBend = 0.0f;

  static constexpr auto JsonFields() {
    return std::tuple{
        engine::JsonField("Amplitude", &BendParams::Amplitude), engine::JsonField("Sharpness", &BendParams::Sharpness),
        engine::JsonField("Centre", &BendParams::Centre),       engine::JsonField("Front", &BendParams::Front),
        engine::JsonField("Side", &BendParams::Side),           engine::JsonField("Back", &BendParams::Back),
        engine::JsonField("FullBend", &BendParams::FullBend)};
  }
};

struct BumpParams {
  float Amplitude = 0.0f;
  float Sharpness = 4.0f;
  float Centre = 0.5f;
  float Yaw = 0.0f;  // degrees about the vertical of the shift direction (0: +z)

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Amplitude", &BumpParams::Amplitude),
                      engine::JsonField("Sharpness", &BumpParams::Sharpness),
                      engine::JsonField("Centre", &BumpParams::Centre), engine::JsonField("Yaw", &BumpParams::Yaw)};
  }
};

struct SagParams {
  float Front = 0.0f;
  float Side = 0.0f;
  float Back = 0.0f;

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("Front", &SagParams::Front), engine::JsonField("Side", &SagParams::Side),
                      engine::JsonField("Back", &SagParams::Back)};
  }
};

}  // namespace appweave
