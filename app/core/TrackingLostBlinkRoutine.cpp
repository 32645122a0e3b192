/*
 * An endless coroutine that alternates between waiting in the normal colour for tracking to be
 * lost and recolouring the skeleton lines at each step until it returns.
 */
#include "app/core/TrackingLostBlinkRoutine.h"

#include <cmath>

#include "app/core/MainController.h"
#include "app/foundation/NamedColorTable.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

engine::IEnumerator TrackingLostBlinkRoutine::Create(engine::Ref<MainController> controller) {
  const engine::Color normal = NamedColorTable::Colors()[kNormalColourIndex];
  const engine::Color warning = NamedColorTable::Colors()[kWarningColourIndex];
  const engine::WaitUntil lost{[controller] { return controller->IsTrackingLostCondition(); }};
  for (;;) {
    // Reached again after every loss, so the lines go back to normal even when tracking returns
    // during a warning half.
    controller->SkeletonLines->SetColors(normal, normal);
    co_yield lost;
    while (controller->IsTrackingLost()) {
      const float t = engine::Time::time();
      // 1 Hz: the second half of every second in the warning colour.
      const engine::Color colour = t - std::floor(t) > 0.5f ? warning : normal;
      controller->SkeletonLines->SetColors(colour, colour);
      co_yield nullptr;
    }
  }
}

}  // namespace appweave
