#pragma once
// Turns the window's input events into changes of an input source: keys (by their meaning under
// the keyboard layout), typed text, the pointer (y flipped up), its buttons and the wheel. It
// remembers what it pressed so that a window losing the focus releases every key and button
// still held: their releases go to another window and would never come. Main thread only.

#include <bitset>

#include "platform/engine/input/InputSource.h"
#include "platform/engine/input/KeyCode.h"

union SDL_Event;

namespace engine {

class WindowInput {
 public:
  explicit WindowInput(InputSource& source) : source_(source) {}

  // Writes what the event carries into the source and returns true, or returns false for an
  // event that is not input. windowHeight: the window's height in pixels (the pointer's y is
  // counted up from its bottom). Key repeats change nothing (the key is already down); keys the
  // engine has no code for and buttons beyond the fifth are dropped.
  bool Handle(const SDL_Event& event, int windowHeight);

  // Releases every key and button this window pressed that is still down.
  void ReleaseAll();

 private:
  void Set(KeyCode key, bool down);

  InputSource& source_;
  std::bitset<kKeyCodeCount> held_;
};

}  // namespace engine
