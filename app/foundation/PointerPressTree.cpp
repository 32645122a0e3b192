/*
 * Each node keeps its own pointer state, and a query walks down through Children until one node
 * answers true. Start fills that list once, so CollectChildren must be called again after
 * selectable children are added or removed. A press starts a coroutine that clears Held later,
 * which makes Held outlast the press event itself.
 */
#include "app/foundation/PointerPressTree.h"

#include "app/foundation/TweenUtilUi.h"
#include "platform/engine/gui/Selectable.h"
#include "platform/engine/input/Input.h"

namespace appweave {

void PointerPressTree::OnPress(const engine::PointerEventData& eventData) {
  if (eventData.button != engine::PointerEventData::InputButton::Left) return;
  Held = true;
  StartCoroutine(ReleaseRoutine(SelfAs<PointerPressTree>()));
}

bool PointerPressTree::AnyEngaged() const {
  if (Engaged) return true;
  for (const auto& child : Children) {
    if (child && child->AnyEngaged()) return true;
  }
  return false;
}

bool PointerPressTree::AnyHeld() const {
  if (Held) return true;
  for (const auto& child : Children) {
    if (child && child->AnyHeld()) return true;
  }
  return false;
}

void PointerPressTree::CollectChildren() {
  // Clearing first lets the method be called again without listing a child twice.
  Children.clear();
  for (const auto& child : TweenUtilUi::GetChildren(SelfAs<PointerPressTree>())) {
    if (!child->GetComponent<engine::Selectable>()) continue;
    if (auto tree = child->GetComponent<PointerPressTree>()) Children.push_back(tree);
  }
}

engine::IEnumerator PointerPressTree::ReleaseRoutine(engine::Ref<PointerPressTree> owner) {
  // A named wait: temporaries inside a co_yield expression are mishandled by some compilers.
  const engine::WaitUntil released{[] { return !engine::Input::GetMouseButton(0); }};
  co_yield released;
  // The routine is static, so it reaches the node only through the owner reference it was given.
  owner->Held = false;
}

}  // namespace appweave
