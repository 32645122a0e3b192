#pragma once
// Where input comes from: the player's window layer, or a test, writes key, button, pointer and
// wheel changes here at any time (from any thread); Input reads them once per frame, at the
// frame's input step. A press and release between two frames still shows as down in the next
// frame and up in the frame after.

#include <bitset>
#include <mutex>
#include <vector>

#include "platform/engine/input/KeyCode.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

class InputSource {
 public:
  // Key or mouse-button code (KeyCode::Mouse0.. for buttons) goes down or up.
  void SetKey(KeyCode key, bool down);
  void PressKey(KeyCode key) { SetKey(key, true); }
  void ReleaseKey(KeyCode key) { SetKey(key, false); }
  // Mouse button 0 (left), 1 (right), 2 (middle), up to 6; others are ignored.
  void SetMouseButton(int button, bool down);
  // Pointer position in pixels from the bottom-left of the window (z is 0).
  void SetMousePosition(Vector3 position);
  // Adds wheel movement (y: vertical notches, x: horizontal) to the next frame's delta.
  void AddScroll(Vector2 delta);
  // Releases everything and clears pending events.
  void Reset();

  // One frame's worth of changes, taken by Input.
  struct Snapshot {
    std::bitset<kKeyCodeCount> held;     // down at the end of the period
    std::bitset<kKeyCodeCount> pressed;  // went down at least once during the period
    std::bitset<kKeyCodeCount> released; // went up at least once during the period
    Vector3 mousePosition;
    Vector2 scroll;
  };
  Snapshot Take();

 private:
  std::mutex mutex_;
  std::bitset<kKeyCodeCount> held_;
  std::bitset<kKeyCodeCount> pressed_;
  std::bitset<kKeyCodeCount> released_;
  Vector3 mousePosition_ = Vector3::zero;
  Vector2 scroll_ = Vector2::zero;
};

}  // namespace engine
