// `PointerPressTree`: a behaviour that records the pointer state of a UI element and answers for
// it and the elements below it. Engaged follows the pointer's enter and exit; Held is set by a
// primary-button press on the element and stays set until the primary mouse button is up again,
// wherever the pointer is then. Main thread only.
#pragma once

#include <vector>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/gui/PointerEventData.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class PointerPressTree : public engine::MonoBehaviour {
 public:
  PointerPressTree() = default;
  PointerPressTree(const PointerPressTree& other)
      : engine::MonoBehaviour(other), Engaged(false), Held(false) {}

  bool Engaged = false;
  bool Held = false;
  // The trees of the direct children that are selectable controls (see CollectChildren).
  std::vector<engine::Ref<PointerPressTree>> Children;

  void OnEngage(const engine::PointerEventData& /*eventData*/) { Engaged = true; }
  void OnDisengage(const engine::PointerEventData& /*eventData*/) { Engaged = false; }
  // A primary-button press: Held = true and a ReleaseRoutine starts on this node. Other buttons
  // do nothing.
  void OnPress(const engine::PointerEventData& eventData);
  // Engaged of this node or of any node below it (short-circuit, in child order).
  bool AnyEngaged() const;
  // Held of this node or of any node below it.
  bool AnyHeld() const;
  // Children = the PointerPressTree of every direct child that carries a Selectable, in sibling
  // order. A selectable child without a tree is skipped (it has no state to report).
  void CollectChildren();

  // Waits until mouse button 0 is up, then clears the owner's Held.
  static engine::IEnumerator ReleaseRoutine(engine::Ref<PointerPressTree> owner);

 protected:
  void Start() override { CollectChildren(); }
};

}  // namespace appweave
