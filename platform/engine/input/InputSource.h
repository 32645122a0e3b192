#pragma once
// Where input comes from: the player's window layer, or a test, writes key, button, pointer and
// wheel changes here at any time (from any thread); Input reads them once per frame, at the
// frame's input step. A press and release between two frames still shows as down in the next
// frame and up in the frame after.

#include <bitset>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/engine/input/KeyCode.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

// One change written to the source, kept in the order it happened so that a frame's events can
// be replayed (two clicks between frames stay two clicks).
struct InputChange {
  enum class Kind : unsigned char { Key, MouseMove, Scroll, Text };
  Kind kind = Kind::Key;
  KeyCode key = KeyCode::None;  // Key: the key or mouse button (KeyCode::Mouse0..)
  bool down = false;            // Key: went down (true) or up
  Vector3 position;             // every kind: pointer position at the change (pixels, y up)
  Vector2 scroll;               // Scroll: the wheel movement
  char32_t character = 0;       // Text: one typed character
};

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
  // Adds typed text (UTF-8; invalid bytes are skipped) as one Text change per character.
  void AddText(std::string_view utf8);
  // Releases everything and clears pending events.
  void Reset();

  // Moves the changes since the last call into `into` (cleared first; capacities are swapped so
  // that a steady frame loop allocates nothing). At most kMaxPendingChanges are kept between two
  // calls; later ones still update the state but are not listed.
  void TakeChanges(std::vector<InputChange>& into);
  static constexpr std::size_t kMaxPendingChanges = 4096;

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
  std::vector<InputChange> changes_;

  void Record(const InputChange& change);  // mutex held
};

}  // namespace engine
