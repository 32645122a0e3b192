// The records of a take's recording state that the recording code fills and Workspace::AddTake
// copies into the take: the local-service endpoint texts, a float series, a point series and
// further capture values. Plain data serialised with the take. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

// RecordA: AppState's service endpoint texts at recording time (address A, address B,
// calibration).
struct TakeEndpointInfo {
  std::string AddressA;
  std::string AddressB;
  std::string Calibration;
  static constexpr auto JsonFields() {
    using T = TakeEndpointInfo;
    return std::tuple{engine::JsonField("AddressA", &T::AddressA), engine::JsonField("AddressB", &T::AddressB),
                      engine::JsonField("Calibration", &T::Calibration)};
  }
};

// RecordB.
struct TakeFloatSeries {
  std::vector<float> Values;
  static constexpr auto JsonFields() { return std::tuple{engine::JsonField("Values", &TakeFloatSeries::Values)}; }
};

// RecordC: the capture area as the service described it when the take was recorded (service
// frame): its outline points, the area's two values (the second the outline width), its centre
// (x, z) and its half size.
struct TakePointSeries {
  std::vector<engine::Vector2> Points;
  float AreaValue = 0.0f;
  float OutlineWidth = 0.0f;
  engine::Vector2 Centre;
  float HalfSize = 0.0f;
  static constexpr auto JsonFields() {
    using T = TakePointSeries;
    return std::tuple{engine::JsonField("Points", &T::Points), engine::JsonField("AreaValue", &T::AreaValue),
                      engine::JsonField("OutlineWidth", &T::OutlineWidth), engine::JsonField("Centre", &T::Centre),
                      engine::JsonField("HalfSize", &T::HalfSize)};
  }
};

// Four 32-bit values that the recording code fills from one 16-byte value (floats here). The
// take keeps two distinct record types of this shape; Tag tells them apart.
template <int Tag>
struct TakeQuad {
  float A = 0, B = 0, C = 0, D = 0;
  static constexpr auto JsonFields() {
    using T = TakeQuad;
    return std::tuple{engine::JsonField("A", &T::A), engine::JsonField("B", &T::B), engine::JsonField("C", &T::C),
                      engine::JsonField("D", &T::D)};
  }
};
using TakeQuadValue = TakeQuad<0>;
using TakeQuadValueB = TakeQuad<1>;

struct TakeFlagValue {
  bool First = false;
  bool Second = false;
  std::int32_t Value = 0;
  static constexpr auto JsonFields() {
    using T = TakeFlagValue;
    return std::tuple{engine::JsonField("First", &T::First), engine::JsonField("Second", &T::Second),
                      engine::JsonField("Value", &T::Value)};
  }
};

// RecordD. Its fifth member, a reference the recording code may set, is not stored.
struct TakeCaptureState {
  TakeQuadValue QuadA;
  TakeQuadValue QuadB;
  TakeQuadValueB QuadC;
  std::vector<float> Values;
  std::shared_ptr<const void> Reference;
  TakeFlagValue Flags;
  static constexpr auto JsonFields() {
    using T = TakeCaptureState;
    return std::tuple{engine::JsonField("QuadA", &T::QuadA), engine::JsonField("QuadB", &T::QuadB),
                      engine::JsonField("QuadC", &T::QuadC), engine::JsonField("Values", &T::Values),
                      engine::JsonField("Flags", &T::Flags)};
  }
};

}  // namespace appweave
