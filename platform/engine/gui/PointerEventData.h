#pragma once
// What a pointer event carries: the screen position (pixels, origin bottom-left) and the mouse
// button (0 left / primary, 1 right, 2 middle).

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"

namespace engine {

class EventSystem;

class PointerEventData {
 public:
  enum class InputButton : int { Left = 0, Right = 1, Middle = 2 };

  PointerEventData() = default;
  explicit PointerEventData(Ref<EventSystem> eventSystem) : eventSystem_(std::move(eventSystem)) {}

  Vector2 position;
  InputButton button = InputButton::Left;

  const Ref<EventSystem>& eventSystem() const { return eventSystem_; }

 private:
  Ref<EventSystem> eventSystem_;
};

}  // namespace engine
