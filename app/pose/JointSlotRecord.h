// `JointSlotRecord`: the serialised form of a joint slot, the five fields of a slot under their
// own names ("entries", "boneIndices", "chainStartIndex", "chainEndIndex", "endPointIndex").
// A definition writes each of its slots in this form, so the JSON of either generation's
// definition fills the other's slots.
//
// The three cached positions are written for readers of the text but never read back: a slot
// derives them from its entries (SetBoneIndices). Value type; any thread.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/pose/JointSlot.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

struct JointSlotRecord {
  std::vector<JointMapEntry> entries;
  std::vector<int32_t> boneIndices;
  int32_t chainStartIndex = -1;
  int32_t chainEndIndex = -1;
  int32_t endPointIndex = -1;

  // The slot's five fields.
  static JointSlotRecord From(const IJointSlot& slot);
  // A slot holding the record's entries; with bone indices, the indices too (and the cached
  // positions they make valid).
  void ApplyTo(JointSlot& slot) const;

  static constexpr auto JsonFields() {
    using T = JointSlotRecord;
    return std::tuple{engine::JsonField("entries", &T::entries),
                      engine::JsonField("boneIndices", &T::boneIndices),
                      engine::JsonField("chainStartIndex", &T::chainStartIndex),
                      engine::JsonField("chainEndIndex", &T::chainEndIndex),
                      engine::JsonField("endPointIndex", &T::endPointIndex)};
  }
};

}  // namespace appweave
