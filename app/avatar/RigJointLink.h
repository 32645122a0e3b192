// `RigJointLink`: one reference point of a joint type's keypoint chain in the rig mapping asset:
// the reference bone it sits on (an index into the asset's bone lists), its keypoint (a
// KeypointId value) and the entry kind the rig validation gives it (2 limb root, 3 limb end,
// 4 toe, 5 clavicle, 0 none). A serialised value record.
#pragma once

#include <cstdint>
#include <tuple>

#include "platform/engine/base/JsonField.h"

namespace appweave {

class RigJointLink {
 public:
  RigJointLink() = default;
  RigJointLink(int32_t linkedId, int32_t keypoint, int32_t kind)
      : linkedId_(linkedId), keypoint_(keypoint), kind_(kind) {}

  int32_t LinkedId() const { return linkedId_; }
  int32_t Keypoint() const { return keypoint_; }
  int32_t Kind() const { return kind_; }

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("linkedId", &RigJointLink::linkedId_),
                      engine::JsonField("keypoint", &RigJointLink::keypoint_),
                      engine::JsonField("kind", &RigJointLink::kind_)};
  }

 private:
  int32_t linkedId_ = 0;
  int32_t keypoint_ = 0;
  int32_t kind_ = 0;
};

}  // namespace appweave
