/*
 * Keeps a slot's cached positions in step with its entries: storing entries invalidates them and
 * storing bone indices recomputes them, so SetEntries has to come first.
 */
#include "app/pose/JointSlot.h"

namespace appweave {

std::shared_ptr<IJointSlot> JointSlot::Clone() const {
  auto copy = std::make_shared<JointSlot>();
  // The copy takes only the entries; its bone indices stay empty until SetBoneIndices runs on it.
  copy->entries_ = entries_;
  return copy;
}

void JointSlot::SetEntries(std::vector<JointMapEntry> entries) {
  entries_ = std::move(entries);
  chainStartIndex_ = chainEndIndex_ = endPointIndex_ = -1;
}

void JointSlot::SetBoneIndices(std::span<const int32_t> indices) {
  boneIndices_.assign(indices.begin(), indices.end());
  chainStartIndex_ = chainEndIndex_ = endPointIndex_ = -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto position = static_cast<int32_t>(i);
    switch (entries_[i].kind) {
      case JointEntryKind::EndPoint:
        endPointIndex_ = position;
        break;
      case JointEntryKind::ChainEnd:
        chainEndIndex_ = position;
        break;
      case JointEntryKind::ChainStart:
        chainStartIndex_ = position;
        break;
      default:
        break;
    }
  }
}

}  // namespace appweave
