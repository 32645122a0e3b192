#pragma once
// The window's keys in the engine's key codes: SDL's key symbol (SDL_Keycode, the key's meaning
// under the keyboard layout, so 'z' is z on every layout) to KeyCode.

#include <cstdint>

#include "platform/engine/input/KeyCode.h"

namespace engine {

// The engine key for an SDL key symbol: letters, digits, punctuation the engine names, function
// keys F1-F15, arrows, the editing and navigation keys, the keypad and the modifiers; KeyCode::None
// for a symbol the engine has no code for. Pure; any thread.
KeyCode KeyCodeFromSdl(std::int32_t sdlKeycode);

}  // namespace engine
