// Transform members of `CommonExtensions`: recursive layer setting and world scale.
// Main thread only.
#pragma once

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::CommonExtensions {

// Sets the layer (0..31) on the object, then on every descendant in sibling order. A missing
// object, at any level, does nothing.
void SetLayerRecursive(const engine::Ref<engine::GameObject>& gameObject, int layer);
// Makes the transform's world scale s: local scale = s / (world scale of the parents),
// component by component. A parent scale component of 0 gives an infinite or NaN local scale.
void SetWorldScale(const engine::Ref<engine::Transform>& transform, engine::Vector3 s);

}  // namespace appweave::CommonExtensions
