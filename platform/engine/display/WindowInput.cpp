#include "platform/engine/display/WindowInput.h"

#include <SDL_events.h>
#include <SDL_version.h>

#include <cstring>
#include <string_view>

#include "platform/engine/display/PointerMapping.h"
#include "platform/engine/display/SdlKeyMap.h"

namespace engine {

void WindowInput::Set(KeyCode key, bool down) {
  const int code = static_cast<int>(key);
  if (code <= 0 || code >= kKeyCodeCount) return;
  held_[static_cast<std::size_t>(code)] = down;
  source_.SetKey(key, down);
}

bool WindowInput::Handle(const SDL_Event& event, int windowHeight) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat != 0) return true;
      const KeyCode key = KeyCodeFromSdl(event.key.keysym.sym);
      if (key != KeyCode::None) Set(key, event.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_TEXTINPUT: {
      // The text is a fixed array; a missing terminator must not run past it.
      const std::size_t length = strnlen(event.text.text, sizeof(event.text.text));
      source_.AddText(std::string_view(event.text.text, length));
      return true;
    }
    case SDL_MOUSEMOTION:
      source_.SetMousePosition(PointerFromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), windowHeight));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The press happens where the button event says, even when no motion came before it.
      source_.SetMousePosition(PointerFromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y), windowHeight));
      const int button = MouseButtonFromSdl(event.button.button);
      if (button >= 0) {
        Set(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button), event.type == SDL_MOUSEBUTTONDOWN);
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      // SDL's y is positive away from the user (up), as the engine's; a "flipped" (natural
      // scrolling) device reports the other way round.
      const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      // The wheel turns over the element under the pointer where the wheel event says.
      source_.SetMousePosition(PointerFromWindow(static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY), windowHeight));
#endif
      source_.AddScroll(Vector2(sign * event.wheel.preciseX, sign * event.wheel.preciseY));
      return true;
    }
    default:
      return false;
  }
}

void WindowInput::ReleaseAll() {
  for (int code = 1; code < kKeyCodeCount; ++code) {
    if (held_[static_cast<std::size_t>(code)]) Set(static_cast<KeyCode>(code), false);
  }
}

}  // namespace engine
