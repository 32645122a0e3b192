// The condition watch of the scene controllers: a short grace, a marked long wait, then a return
// to the main page while the condition stays false.
#include "app/core/PageTracker.h"
#include "app/core/SceneObjects.h"
#include "app/foundation/Countdown.h"
#include "platform/engine/base/WaitForSeconds.h"

namespace appweave::SceneObjects {
namespace {

constexpr float kGraceSeconds = 2.0f;
constexpr float kLongWaitSeconds = 5.0f;
constexpr float kPollSeconds = 0.1f;

engine::IEnumerator ConditionWatch(engine::Ref<PageTracker> owner, std::function<bool()> condition) {
  for (;;) {
    const engine::WaitUntil turnedFalse{[condition] { return !condition(); }};
    co_yield turnedFalse;
    Countdown grace;
    grace.Restart(kGraceSeconds);
    while (!grace.IsElapsed() && !condition()) co_yield engine::WaitForSeconds{kPollSeconds};
    if (condition()) continue;
    owner->PendingWaits += 1;
    Countdown wait;
    wait.Restart(kLongWaitSeconds);
    while (!wait.IsElapsed() && !condition()) co_yield engine::WaitForSeconds{kPollSeconds};
    owner->PendingWaits -= 1;
    if (!condition()) PageTracker::ResetAllAndShowMainPage();
  }
}

}  // namespace

void StartConditionWatch(const engine::Ref<PageTracker>& owner, std::function<bool()> condition) {
  owner->StartCoroutine(ConditionWatch(owner, std::move(condition)));
}

}  // namespace appweave::SceneObjects
