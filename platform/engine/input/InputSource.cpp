#include "platform/engine/input/InputSource.h"

namespace engine {

namespace {
bool ValidCode(int code) { return code > 0 && code < kKeyCodeCount; }
}  // namespace

void InputSource::SetKey(KeyCode key, bool down) {
  const int code = static_cast<int>(key);
  if (!ValidCode(code)) return;
  const auto bit = static_cast<size_t>(code);
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_[bit] == down) return;
  held_[bit] = down;
  (down ? pressed_ : released_)[bit] = true;
}

void InputSource::SetMouseButton(int button, bool down) {
  if (button < 0 || button > 6) return;
  SetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button), down);
}

void InputSource::SetMousePosition(Vector3 position) {
  std::lock_guard<std::mutex> lock(mutex_);
  mousePosition_ = Vector3{position.x, position.y, 0.0f};
}

void InputSource::AddScroll(Vector2 delta) {
  std::lock_guard<std::mutex> lock(mutex_);
  scroll_ += delta;
}

void InputSource::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.reset();
  pressed_.reset();
  released_.reset();
  mousePosition_ = Vector3::zero;
  scroll_ = Vector2::zero;
}

InputSource::Snapshot InputSource::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  Snapshot s{held_, pressed_, released_, mousePosition_, scroll_};
  pressed_.reset();
  released_.reset();
  scroll_ = Vector2::zero;
  return s;
}

}  // namespace engine
