/*
 * Gathers input from any thread under one mutex until the frame's reader takes it. Key, pointer
 * and wheel changes update the current state and are also listed in order; text is only listed.
 * Take drains the state and TakeChanges the list, each under its own lock.
 */
#include "platform/engine/input/InputSource.h"

namespace engine {

namespace {
// Code 0 is refused too; a code that passes can index the bitsets.
bool ValidCode(int code) { return code > 0 && code < kKeyCodeCount; }
}  // namespace

void InputSource::SetKey(KeyCode key, bool down) {
  const int code = static_cast<int>(key);
  if (!ValidCode(code)) return;
  const auto bit = static_cast<size_t>(code);
  std::lock_guard<std::mutex> lock(mutex_);
  // Repeating the current state records nothing, so a held key yields no second press.
  if (held_[bit] == down) return;
  // The pressed and released bits accumulate until Take, so a quick tap sets both while held_ ends
  // up false.
  held_[bit] = down;
  (down ? pressed_ : released_)[bit] = true;
  InputChange change;
  change.kind = InputChange::Kind::Key;
  change.key = key;
  change.down = down;
  change.position = mousePosition_;
  Record(change);
}

void InputSource::SetMouseButton(int button, bool down) {
  if (button < 0 || button > 6) return;
  SetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button), down);
}

void InputSource::SetMousePosition(Vector3 position) {
  std::lock_guard<std::mutex> lock(mutex_);
  // z is dropped before the comparison, so a difference in z alone is no move.
  const Vector3 next{position.x, position.y, 0.0f};
  if (next == mousePosition_) return;
  mousePosition_ = next;
  InputChange change;
  change.kind = InputChange::Kind::MouseMove;
  change.position = next;
  Record(change);
}

void InputSource::AddScroll(Vector2 delta) {
  std::lock_guard<std::mutex> lock(mutex_);
  scroll_ += delta;
  InputChange change;
  change.kind = InputChange::Kind::Scroll;
  change.position = mousePosition_;
  change.scroll = delta;
  Record(change);
}

void InputSource::AddText(std::string_view utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<size_t>(length) > utf8.size()) {
      ++i;  // stray or truncated byte
      continue;
    }
    // The mask keeps the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives
    // 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    // A broken sequence skips one byte only, so a valid character right after the bad lead is
    // still read.
    i += valid ? static_cast<size_t>(length) : 1;
    if (!valid) continue;
    InputChange change;
    change.kind = InputChange::Kind::Text;
    change.position = mousePosition_;
    change.character = code;
    Record(change);
  }
}

void InputSource::Record(const InputChange& change) {
  if (changes_.size() < kMaxPendingChanges) changes_.push_back(change);
}

void InputSource::TakeChanges(std::vector<InputChange>& into) {
  // Cleared before the swap because this vector becomes the new pending list.
  into.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  into.swap(changes_);
}

void InputSource::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.reset();
  pressed_.reset();
  released_.reset();
  mousePosition_ = Vector3::zero;
  scroll_ = Vector2::zero;
  changes_.clear();
}

InputSource::Snapshot InputSource::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  Snapshot s{held_, pressed_, released_, mousePosition_, scroll_};
  // held_ and the pointer position stay, since they carry over into the next period.
  pressed_.reset();
  released_.reset();
  scroll_ = Vector2::zero;
  return s;
}

}  // namespace engine
