/*
 * Stamps one layer on an object's whole transform tree, and finds the local scale that yields a
 * wanted world scale.
 */
#include "app/foundation/CommonExtensionsTransform.h"

namespace appweave::CommonExtensions {

void SetLayerRecursive(const engine::Ref<engine::GameObject>& gameObject, int layer) {
  if (!gameObject) return;
  gameObject->SetLayer(layer);
  const engine::Ref<engine::Transform> t = gameObject->transform();
  for (int i = 0; i < t->childCount(); ++i) {
    const engine::Ref<engine::Transform> child = t->GetChild(i);
    SetLayerRecursive(child ? child->gameObject() : engine::Ref<engine::GameObject>(), layer);
  }
}

void SetWorldScale(const engine::Ref<engine::Transform>& transform, engine::Vector3 s) {
  // With the local scale at one, lossyScale reads the parents' contribution alone: a wanted 6
  // under a parent scale of 2 gives 3.
  transform->SetLocalScale(engine::Vector3::one);
  const engine::Vector3 l = transform->lossyScale();
  transform->SetLocalScale({s.x / l.x, s.y / l.y, s.z / l.z});
}

}  // namespace appweave::CommonExtensions
