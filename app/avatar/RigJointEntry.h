// `RigJointEntry`: one joint type of the rig mapping asset with the links of its keypoint chain,
// root side first. A serialised record; the list of linked ids is derived on first use.
// Main thread only (the derived list is built lazily without a lock).
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "app/avatar/RigJointLink.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

class RigJointEntry {
 public:
  RigJointEntry() = default;
  RigJointEntry(int32_t jointType, std::vector<RigJointLink> links)
      : jointType_(jointType), links_(std::move(links)) {}

  // A JointType value (1-16 in a complete asset).
  int32_t JointType() const { return jointType_; }
  const std::vector<RigJointLink>& Links() const { return links_; }

  // Every link's linked id, in link order; built on the first call, the same list afterwards.
  const std::vector<int32_t>& GetLinkedIds() const {
    if (!linkedIds_) {
      std::vector<int32_t> ids;
      ids.reserve(links_.size());
      for (const RigJointLink& link : links_) ids.push_back(link.LinkedId());
      linkedIds_ = std::move(ids);
    }
    return *linkedIds_;
  }

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("jointType", &RigJointEntry::jointType_),
                      engine::JsonField("links", &RigJointEntry::links_)};
  }

 private:
  int32_t jointType_ = 0;
  std::vector<RigJointLink> links_;
  mutable std::optional<std::vector<int32_t>> linkedIds_;
};

}  // namespace appweave
