/*
 * Translates one SDL key symbol at a time into an engine key code, with no state beyond a constant
 * table. Letters and digits are found by their offset within a range, and whatever falls outside
 * both ranges is looked up in the table. WindowInput::Handle passes the symbol of each key press
 * and release that is not a repeat through here and drops those that come back as KeyCode::None.
 * As the result depends on the symbol alone, a press and a release carrying the same symbol reach
 * the same engine key.
 */
#include "platform/engine/display/SdlKeyMap.h"

#include <SDL_keycode.h>

#include <array>
#include <utility>

namespace engine {

namespace {

// Symbols outside the two contiguous ranges (letters, digits) below.
constexpr std::array<std::pair<SDL_Keycode, KeyCode>, 94> kNamedKeys{{
    {SDLK_BACKSPACE, KeyCode::Backspace},
    {SDLK_TAB, KeyCode::Tab},
    {SDLK_CLEAR, KeyCode::Clear},
    {SDLK_RETURN, KeyCode::Return},
    {SDLK_RETURN2, KeyCode::Return},
    {SDLK_PAUSE, KeyCode::Pause},
    {SDLK_ESCAPE, KeyCode::Escape},
    {SDLK_SPACE, KeyCode::Space},
    {SDLK_EXCLAIM, KeyCode::Exclaim},
    {SDLK_QUOTEDBL, KeyCode::DoubleQuote},
    {SDLK_HASH, KeyCode::Hash},
    {SDLK_DOLLAR, KeyCode::Dollar},
    {SDLK_PERCENT, KeyCode::Percent},
    {SDLK_AMPERSAND, KeyCode::Ampersand},
    {SDLK_QUOTE, KeyCode::Quote},
    {SDLK_LEFTPAREN, KeyCode::LeftParen},
    {SDLK_RIGHTPAREN, KeyCode::RightParen},
    {SDLK_ASTERISK, KeyCode::Asterisk},
    {SDLK_PLUS, KeyCode::Plus},
    {SDLK_COMMA, KeyCode::Comma},
    {SDLK_MINUS, KeyCode::Minus},
    {SDLK_PERIOD, KeyCode::Period},
    {SDLK_SLASH, KeyCode::Slash},
    {SDLK_COLON, KeyCode::Colon},
    {SDLK_SEMICOLON, KeyCode::Semicolon},
    {SDLK_LESS, KeyCode::Less},
    {SDLK_EQUALS, KeyCode::Equals},
    {SDLK_GREATER, KeyCode::Greater},
    {SDLK_QUESTION, KeyCode::Question},
    {SDLK_AT, KeyCode::At},
    {SDLK_LEFTBRACKET, KeyCode::LeftBracket},
    {SDLK_BACKSLASH, KeyCode::Backslash},
    {SDLK_RIGHTBRACKET, KeyCode::RightBracket},
    {SDLK_CARET, KeyCode::Caret},
    {SDLK_UNDERSCORE, KeyCode::Underscore},
    {SDLK_BACKQUOTE, KeyCode::BackQuote},
    {SDLK_DELETE, KeyCode::Delete},
    {SDLK_KP_0, KeyCode::Keypad0},
    {SDLK_KP_1, KeyCode::Keypad1},
    {SDLK_KP_2, KeyCode::Keypad2},
    {SDLK_KP_3, KeyCode::Keypad3},
    {SDLK_KP_4, KeyCode::Keypad4},
    {SDLK_KP_5, KeyCode::Keypad5},
    {SDLK_KP_6, KeyCode::Keypad6},
    {SDLK_KP_7, KeyCode::Keypad7},
    {SDLK_KP_8, KeyCode::Keypad8},
    {SDLK_KP_9, KeyCode::Keypad9},
    {SDLK_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply},
    {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus},
    {SDLK_KP_ENTER, KeyCode::KeypadEnter},
    {SDLK_KP_EQUALS, KeyCode::KeypadEquals},
    {SDLK_UP, KeyCode::UpArrow},
    {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_INSERT, KeyCode::Insert},
    {SDLK_HOME, KeyCode::Home},
    {SDLK_END, KeyCode::End},
    {SDLK_PAGEUP, KeyCode::PageUp},
    {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_F1, KeyCode::F1},
    {SDLK_F2, KeyCode::F2},
    {SDLK_F3, KeyCode::F3},
    {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5},
    {SDLK_F6, KeyCode::F6},
    {SDLK_F7, KeyCode::F7},
    {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9},
    {SDLK_F10, KeyCode::F10},
    {SDLK_F11, KeyCode::F11},
    {SDLK_F12, KeyCode::F12},
    {SDLK_F13, KeyCode::F13},
    {SDLK_F14, KeyCode::F14},
    {SDLK_F15, KeyCode::F15},
    {SDLK_NUMLOCKCLEAR, KeyCode::Numlock},
    {SDLK_CAPSLOCK, KeyCode::CapsLock},
    {SDLK_SCROLLLOCK, KeyCode::ScrollLock},
    {SDLK_RSHIFT, KeyCode::RightShift},
    {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LCTRL, KeyCode::LeftControl},
    {SDLK_RALT, KeyCode::RightAlt},
    {SDLK_LALT, KeyCode::LeftAlt},
    // The desktop's logo keys are the engine's Windows keys on Linux.
    {SDLK_LGUI, KeyCode::LeftWindows},
    {SDLK_RGUI, KeyCode::RightWindows},
    {SDLK_MODE, KeyCode::AltGr},
    {SDLK_HELP, KeyCode::Help},
    {SDLK_PRINTSCREEN, KeyCode::Print},
    {SDLK_SYSREQ, KeyCode::SysReq},
    {SDLK_MENU, KeyCode::Menu},
}};

}  // namespace

// The letters, the digits and the table's symbols do not overlap, so the order of the tests does
// not affect the result. Two symbols may share a key, as SDLK_RETURN and SDLK_RETURN2 do, so the
// mapping cannot be reversed.
KeyCode KeyCodeFromSdl(std::int32_t sdlKeycode) {
  // SDL's letter symbols are the lower-case characters and its digits the digit characters, both
  // contiguous as the engine's codes are.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
    // For example 'd' is 3 past SDLK_a and gives KeyCode::A + 3.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sdlKeycode - SDLK_a));
  }
  // The keypad's digits have symbols of their own, far above this range, and come from the table
  // instead.
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sdlKeycode - SDLK_0));
  }
  // A linear scan, in which the first match wins. The table's declared size must equal its number
  // of entries: a larger one would leave zero-filled pairs at the end, which would match symbol 0
  // (SDLK_UNKNOWN).
  for (const auto& [sdl, key] : kNamedKeys) {
    if (sdl == sdlKeycode) return key;
  }
  // F16, for one, has no entry and ends here.
  return KeyCode::None;
}

}  // namespace engine
