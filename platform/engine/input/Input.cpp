#include "platform/engine/input/Input.h"

namespace engine {

namespace {

struct FrameState {
  InputSource source;
  std::bitset<kKeyCodeCount> held;
  std::bitset<kKeyCodeCount> down;
  std::bitset<kKeyCodeCount> up;
  // A press and release in the same period: shown as down now and as up in the next frame.
  std::bitset<kKeyCodeCount> upNextFrame;
  Vector3 mousePosition = Vector3::zero;
  Vector2 scroll = Vector2::zero;
  std::vector<InputChange> changes;
};

FrameState& State() {
  static FrameState state;
  return state;
}

size_t Bit(KeyCode key, bool& valid) {
  const int code = static_cast<int>(key);
  valid = code > 0 && code < kKeyCodeCount;
  return valid ? static_cast<size_t>(code) : 0;
}

KeyCode MouseKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace

InputSource& Input::Source() { return State().source; }

Vector3 Input::mousePosition() { return State().mousePosition; }
Vector2 Input::mouseScrollDelta() { return State().scroll; }

bool Input::GetKey(KeyCode key) {
  bool valid = false;
  const size_t bit = Bit(key, valid);
  return valid && State().held[bit];
}

bool Input::GetKeyDown(KeyCode key) {
  bool valid = false;
  const size_t bit = Bit(key, valid);
  return valid && State().down[bit];
}

bool Input::GetKeyUp(KeyCode key) {
  bool valid = false;
  const size_t bit = Bit(key, valid);
  return valid && State().up[bit];
}

bool Input::GetMouseButton(int button) {
  return button >= 0 && button <= 6 && GetKey(MouseKey(button));
}
bool Input::GetMouseButtonDown(int button) {
  return button >= 0 && button <= 6 && GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) {
  return button >= 0 && button <= 6 && GetKeyUp(MouseKey(button));
}

bool Input::anyKey() { return State().held.any(); }
bool Input::anyKeyDown() { return State().down.any(); }
std::span<const InputChange> Input::frameChanges() { return State().changes; }

void Input::Update() {
  FrameState& state = State();
  state.source.TakeChanges(state.changes);
  const InputSource::Snapshot s = state.source.Take();
  // Down: pressed during the period (even if released again). Up: released during the period
  // while it was held before, plus the releases of last frame's quick taps.
  state.down = s.pressed;
  const auto tapped = s.pressed & s.released & ~s.held;  // went down and back up
  state.up = (s.released & ~tapped) | state.upNextFrame;
  // A tap shows as held in the frame of its Down.
  state.held = s.held | tapped;
  state.upNextFrame = tapped;
  state.mousePosition = s.mousePosition;
  state.scroll = s.scroll;
}

void Input::Reset() {
  FrameState& state = State();
  state.source.Reset();
  state.held.reset();
  state.down.reset();
  state.up.reset();
  state.upNextFrame.reset();
  state.mousePosition = Vector3::zero;
  state.scroll = Vector2::zero;
  state.changes.clear();
}

}  // namespace engine
