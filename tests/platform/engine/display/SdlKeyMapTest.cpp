/*
 * Runs a table of SDL key codes through KeyCodeFromSdl and compares each result with the engine
 * key expected for it. The table mixes mapped keys with codes that have no engine key, which must
 * come back as KeyCode::None, so the caller needs no separate failure flag.
 */
#include "platform/engine/display/SdlKeyMap.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

namespace engine {
namespace {

TEST(SdlKeyMap, EveryKindOfKeyMapsToTheEngineCode) {
  // SDL gives printable keys their unshifted character value and marks most others with bit 30
  // over the scancode. SDLK_a is 97, while 'A' is 65 and has to miss the letter range.
  struct Case {
    SDL_Keycode sdl;
    KeyCode key;
  } cases[] = {
      // The ends of the two contiguous ranges.
      {SDLK_a, KeyCode::A},
      {SDLK_m, KeyCode::M},
      {SDLK_z, KeyCode::Z},
      {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},
      {SDLK_F1, KeyCode::F1},
      {SDLK_F12, KeyCode::F12},
      {SDLK_F15, KeyCode::F15},
      {SDLK_UP, KeyCode::UpArrow},
      {SDLK_DOWN, KeyCode::DownArrow},
      {SDLK_LEFT, KeyCode::LeftArrow},
      {SDLK_RIGHT, KeyCode::RightArrow},
      {SDLK_RETURN, KeyCode::Return},
      {SDLK_KP_ENTER, KeyCode::KeypadEnter},
      {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_TAB, KeyCode::Tab},
      {SDLK_BACKSPACE, KeyCode::Backspace},
      {SDLK_DELETE, KeyCode::Delete},
      {SDLK_SPACE, KeyCode::Space},
      {SDLK_HOME, KeyCode::Home},
      {SDLK_PAGEDOWN, KeyCode::PageDown},
      {SDLK_LSHIFT, KeyCode::LeftShift},
      {SDLK_RSHIFT, KeyCode::RightShift},
      {SDLK_LCTRL, KeyCode::LeftControl},
      {SDLK_RCTRL, KeyCode::RightControl},
      {SDLK_LALT, KeyCode::LeftAlt},
      {SDLK_RALT, KeyCode::RightAlt},
      {SDLK_LGUI, KeyCode::LeftWindows},
      {SDLK_CAPSLOCK, KeyCode::CapsLock},
      {SDLK_KP_7, KeyCode::Keypad7},
      {SDLK_COMMA, KeyCode::Comma},
      {SDLK_SLASH, KeyCode::Slash},
      {SDLK_BACKQUOTE, KeyCode::BackQuote},
      // Keys the engine has no code for.
      {SDLK_F24, KeyCode::None},
      {SDLK_AUDIOPLAY, KeyCode::None},
      {SDLK_UNKNOWN, KeyCode::None},
      {'A', KeyCode::None},  // SDL never sends upper-case symbols; 'A' is not KeyCode::A
  };
  for (const Case& c : cases) {
    // A failed row doesn't stop the loop. The code prints in decimal: SDLK_F1 appears as
    // 1073741882.
    EXPECT_EQ(KeyCodeFromSdl(c.sdl), c.key) << "SDL key " << c.sdl;
  }
}

}  // namespace
}  // namespace engine
