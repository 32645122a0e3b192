// `BoneMatchResult`: the outcome of a bone-name match, an ordered map from target bone name to
// the rig transform found for it (or none) and the key of the alias group it fitted (empty when
// none fitted). Entries keep the order of the target names; adding a name twice throws
// InvalidOperationError. Main thread only (it holds engine references).
#pragma once

#include <string>

#include "app/avatar/OrderedStringMap.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

struct BoneMatch {
  engine::Ref<engine::Transform> transform;
  std::string key;
};

using BoneMatchResult = OrderedStringMap<BoneMatch>;

}  // namespace appweave
