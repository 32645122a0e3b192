#pragma once
// The event kinds elements receive. Pointer positions are in panel coordinates (y down, pixels
// divided by the panel scale); localPosition is in the current target's local space.

#include <string>

#include "platform/engine/input/KeyCode.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/ui/EventBase.h"

namespace engine {

class DropdownMenu;

// Fields shared by the pointer family (down, up, move, cancel, enter, leave, click).
template <class T>
class PointerEventBase : public EventBaseT<T> {
 public:
  int pointerId = 0;       // 0: the mouse
  int button = -1;         // the button that changed (0 left, 1 right, 2 middle), -1 for none
  int pressedButtons = 0;  // bit i: button i held
  int clickCount = 0;      // consecutive clicks at one place (down, up and click)
  Vector3 position;        // panel coordinates
  Vector3 localPosition;   // set for each current target
  Vector3 deltaPosition;   // since the previous pointer event
};

class PointerDownEvent : public PointerEventBase<PointerDownEvent> {};
class PointerUpEvent : public PointerEventBase<PointerUpEvent> {};
class PointerMoveEvent : public PointerEventBase<PointerMoveEvent> {};
class PointerCancelEvent : public PointerEventBase<PointerCancelEvent> {};
// Sent to each element the pointer enters or leaves; neither bubbles nor trickles.
class PointerEnterEvent : public PointerEventBase<PointerEnterEvent> {
 public:
  PointerEnterEvent() { bubbles = tricklesDown = false; }
};
class PointerLeaveEvent : public PointerEventBase<PointerLeaveEvent> {
 public:
  PointerLeaveEvent() { bubbles = tricklesDown = false; }
};
class ClickEvent : public PointerEventBase<ClickEvent> {};

// Sent to the element that lost the capture of pointerId.
class PointerCaptureOutEvent : public EventBaseT<PointerCaptureOutEvent> {
 public:
  PointerCaptureOutEvent() { bubbles = tricklesDown = false; }
  int pointerId = 0;
};

class WheelEvent : public EventBaseT<WheelEvent> {
 public:
  Vector3 delta;  // y > 0 scrolls down the page (notches × 3 lines... one notch is 1)
  Vector3 mousePosition;
};

template <class T>
class KeyboardEventBase : public EventBaseT<T> {
 public:
  KeyCode keyCode = KeyCode::None;
  char32_t character = 0;
  bool shiftKey = false;
  bool ctrlKey = false;
};
class KeyDownEvent : public KeyboardEventBase<KeyDownEvent> {};
class KeyUpEvent : public KeyboardEventBase<KeyUpEvent> {};

// Navigation: Return submits, Escape cancels, Tab and arrows move.
class NavigationSubmitEvent : public EventBaseT<NavigationSubmitEvent> {};
class NavigationCancelEvent : public EventBaseT<NavigationCancelEvent> {};
class NavigationMoveEvent : public EventBaseT<NavigationMoveEvent> {
 public:
  enum class Direction { None, Left, Up, Right, Down, Next, Previous };
  Direction direction = Direction::None;
};

template <class T>
class FocusEventBase : public EventBaseT<T> {
 public:
  VisualElement* relatedTarget = nullptr;
};
class FocusInEvent : public FocusEventBase<FocusInEvent> {};
class FocusOutEvent : public FocusEventBase<FocusOutEvent> {};
// Focus and Blur go to the element only.
class FocusEvent : public FocusEventBase<FocusEvent> {
 public:
  FocusEvent() { bubbles = tricklesDown = false; }
};
class BlurEvent : public FocusEventBase<BlurEvent> {
 public:
  BlurEvent() { bubbles = tricklesDown = false; }
};

class GeometryChangedEvent : public EventBaseT<GeometryChangedEvent> {
 public:
  GeometryChangedEvent() { bubbles = tricklesDown = false; }
  Rect oldRect;
  Rect newRect;
};

// A field's value changed through the user (or SetValue with notification).
template <class V>
class ChangeEvent : public EventBaseT<ChangeEvent<V>> {
 public:
  V previousValue{};
  V newValue{};
};

// Pointer over, out of, and clicks on a <link="id"> of a label's rich text.
template <class T>
class LinkTagEventBase : public EventBaseT<T> {
 public:
  std::string linkID;
  std::string linkText;
};
class PointerOverLinkTagEvent : public LinkTagEventBase<PointerOverLinkTagEvent> {};
class PointerOutLinkTagEvent : public LinkTagEventBase<PointerOutLinkTagEvent> {};
class PointerUpLinkTagEvent : public LinkTagEventBase<PointerUpLinkTagEvent> {};

class AttachToPanelEvent : public EventBaseT<AttachToPanelEvent> {
 public:
  AttachToPanelEvent() { bubbles = tricklesDown = false; }
};
class DetachFromPanelEvent : public EventBaseT<DetachFromPanelEvent> {
 public:
  DetachFromPanelEvent() { bubbles = tricklesDown = false; }
};
class CustomStyleResolvedEvent : public EventBaseT<CustomStyleResolvedEvent> {
 public:
  CustomStyleResolvedEvent() { bubbles = tricklesDown = false; }
};
// Asks the elements under a right click to add their entries to menu.
class ContextualMenuPopulateEvent : public EventBaseT<ContextualMenuPopulateEvent> {
 public:
  DropdownMenu* menu = nullptr;
};

}  // namespace engine
