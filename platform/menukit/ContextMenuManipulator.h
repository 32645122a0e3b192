// The contextual-menu manipulator: on a secondary-button press anywhere below its target it
// asks the elements under the pointer to fill a new menu (ContextualMenuPopulateEvent, sent to
// the pressed element and bubbling up) and hands the menu, with the press position, to its
// presenter. Detached when destroyed. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"
#include "platform/menukit/MenuPresenterBase.h"

namespace menukit {

class ContextMenuManipulator {
 public:
  explicit ContextMenuManipulator(std::shared_ptr<MenuPresenterBase> presenter);
  ~ContextMenuManipulator();
  ContextMenuManipulator(const ContextMenuManipulator&) = delete;
  ContextMenuManipulator& operator=(const ContextMenuManipulator&) = delete;

  void Attach(engine::VisualElement& target);
  void Detach();
  MenuPresenterBase& presenter() const { return *presenter_; }

 private:
  void OnPointerDown(engine::PointerDownEvent& e);

  std::shared_ptr<MenuPresenterBase> presenter_;
  std::weak_ptr<engine::VisualElement> target_;
  engine::CallbackId callback_ = -1;
};

}  // namespace menukit
