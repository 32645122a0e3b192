// What the page panel uses of the pages library's page-message host (the pages library implements it).
// The presenter object is the user data (a std::shared_ptr<MessagePresenter>) of a named element
// of the panel's tree (UiTexts::kPresenterHost). Main thread only.
#pragma once

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Whether the message element is displayed.
  virtual bool IsShown() const = 0;
  // Stops the running animation, moves element into the message container and displays it.
  virtual void ShowContent(engine::VisualElement& element) = 0;
  // Unstarted routine: waits until the message's display deadline (unscaled time), then runs the
  // hide animation when nothing else is pending.
  virtual engine::IEnumerator AutoHideRoutine() = 0;
  // Unstarted routine: runs the show animation (unscaled time) and ends with it.
  virtual engine::IEnumerator ShowAnimationRoutine() = 0;
};

}  // namespace appweave::ui
