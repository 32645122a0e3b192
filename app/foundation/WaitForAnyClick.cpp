/*
 * Turns button clicks into shared flags, which keepWaiting and Clicked poll in the order the
 * buttons were given.
 */
#include "app/foundation/WaitForAnyClick.h"

#include "app/foundation/TweenUtilUi.h"
#include "platform/engine/base/EngineException.h"

namespace appweave {

WaitForAnyClick::WaitForAnyClick(const std::vector<engine::Ref<engine::canvas::Button>>& buttons) {
  for (const auto& button : buttons) {
    for (const Entry& e : entries_) {
      // Checked before ListenOnce runs, so a repeated button throws without getting a second
      // listener; missing buttons are not treated as duplicates.
      if (e.first == button && button) {
        throw engine::ArgumentException("WaitForAnyClick: the same button was given twice");
      }
    }
    entries_.emplace_back(button, TweenUtilUi::ListenOnce(button));
  }
}

bool WaitForAnyClick::keepWaiting() {
  for (const Entry& e : entries_) {
    if (e.second->Value) return false;
  }
  return true;
}

WaitForAnyClick::Entry WaitForAnyClick::Clicked() const {
  for (const Entry& e : entries_) {
    if (e.second->Value) return e;
  }
  return {};
}

}  // namespace appweave
