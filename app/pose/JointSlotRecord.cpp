/*
 * Copies a slot into a plain record and back.
 */
#include "app/pose/JointSlotRecord.h"

namespace appweave {

JointSlotRecord JointSlotRecord::From(const IJointSlot& slot) {
  JointSlotRecord record;
  record.entries.assign(slot.Entries().begin(), slot.Entries().end());
  record.boneIndices.assign(slot.BoneIndices().begin(), slot.BoneIndices().end());
  record.chainStartIndex = slot.ChainStartIndex();
  record.chainEndIndex = slot.ChainEndIndex();
  record.endPointIndex = slot.EndPointIndex();
  return record;
}

void JointSlotRecord::ApplyTo(JointSlot& slot) const {
  slot.SetEntries(entries);
  // SetBoneIndices must follow SetEntries, which resets the positions that this call finds again.
  // Without indices they stay at -1.
  if (!boneIndices.empty()) slot.SetBoneIndices(boneIndices);
}

}  // namespace appweave
