/*
 * Turns a secondary-button press under the target into a filled menu for the presenter. Attach
 * registers one pointer callback, and each matching press builds a new menu from what the pressed
 * element's handlers add.
 */
#include "platform/menukit/ContextMenuManipulator.h"

#include <utility>

#include "platform/engine/ui/DropdownMenu.h"

namespace menukit {

namespace {
constexpr int kSecondaryButton = 1;
}  // namespace

ContextMenuManipulator::ContextMenuManipulator(std::shared_ptr<MenuPresenterBase> presenter)
    : presenter_(std::move(presenter)) {}

ContextMenuManipulator::~ContextMenuManipulator() { Detach(); }

void ContextMenuManipulator::Attach(engine::VisualElement& target) {
  // Only one target is held at a time; the callback captures this, so the old one must go before
  // its id is overwritten.
  Detach();
  target_ = target.weak_from_this();
  callback_ = target.RegisterCallback<engine::PointerDownEvent>([this](engine::PointerDownEvent& e) { OnPointerDown(e); });
}

void ContextMenuManipulator::Detach() {
  if (const auto target = target_.lock()) target->UnregisterCallback(callback_);
  target_.reset();
  callback_ = -1;
}

void ContextMenuManipulator::OnPointerDown(engine::PointerDownEvent& e) {
  if (e.button != kSecondaryButton || e.target == nullptr) return;
  engine::DropdownMenu menu;
  auto populate = engine::ContextualMenuPopulateEvent::GetPooled();
  populate->menu = &menu;
  e.target->SendEvent(*populate);
  // The menu is a local, so a presenter that shows it beyond this call must copy or move it out.
  presenter_->DisplayMenu(menu, engine::Vector2(e.position.x, e.position.y));
}

}  // namespace menukit
