// `TakeDetails`: the body proportions of an actor: the offsets of bones 1-54 of the 55-bone
// skeleton from their parents (metres, skeleton order), the four IK posture weights and the IK
// rig options; with the measures derived from them (height, leg length, arm span). Every new
// record copies the default offsets. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "app/avatar/seams/IkRigSeam.h"
#include "app/core/IdentifiedObject.h"
#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"
#include "platform/engine/math/Vector3.h"

namespace engine {
// IkRigOptions is the rig binding's record; its serialised members are declared here.
template <>
struct JsonFieldsOf<appweave::IkRigOptions> {
  static constexpr auto Get() {
    return std::tuple{JsonField("first", &appweave::IkRigOptions::first),
                      JsonField("second", &appweave::IkRigOptions::second)};
  }
};
}  // namespace engine

namespace appweave {

class TakeDetails : public IdentifiedObject {
 public:
  static constexpr int kOffsetCount = 54;

  // Offsets = the default offsets, Values empty, RigOptions null.
  TakeDetails();

  std::vector<engine::Vector3> Offsets;  // entry k - 1: bone k from its parent, metres
  std::vector<float> Values;             // the four IK posture weights
  std::shared_ptr<IkRigOptions> RigOptions;

  // The default offsets of bones 1-54 (a copy per record is taken from this table).
  static const std::array<engine::Vector3, kOffsetCount>& DefaultOffsets();

  // 55 points: zero for the root, then every offset with x negated. Offsets shorter than 54
  // give zero for the missing bones.
  std::vector<engine::Vector3> GetPointList() const;
  // Standing measures in metres (see TakeDetails.cpp); a bone without an offset counts as zero.
  float MeasureLegLength() const;
  float MeasureHeight() const;
  float MeasureArmSpan() const;

  static constexpr auto JsonFields() {
    using engine::JsonField;
    return std::tuple_cat(IdentityFields(),
                          std::tuple{JsonField("Offsets", &TakeDetails::Offsets),
                                     JsonField("Values", &TakeDetails::Values),
                                     JsonField("RigOptions", &TakeDetails::RigOptions)});
  }

 private:
  // The offset of bone k's offset (1-54); zero when missing.
  engine::Vector3 Offset(int bone) const;
};

}  // namespace appweave
