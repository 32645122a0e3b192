/*
 * Turns a navigation submit event into a click, once the base default action has run and if the
 * button is enabled in its hierarchy.
 */
#include "platform/engine/ui/Button.h"

namespace engine {

void Button::ExecuteDefaultAction(EventBase& event) {
  TextElement::ExecuteDefaultAction(event);
  if (event.eventTypeId() == NavigationSubmitEvent::TypeId() && enabledInHierarchy()) clickable_->Invoke(event);
}

}  // namespace engine
