// `TrackingLostBlinkRoutine`: blinks the skeleton lines of the main controller while tracking is
// lost: half of every second in the warning colour, half in the normal one, and steady normal
// colour while tracking holds. Runs as long as its host. Main thread only.
#pragma once

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class MainController;

class TrackingLostBlinkRoutine {
 public:
  TrackingLostBlinkRoutine() = delete;

  // Indices in NamedColorTable of the normal and the warning colour of the lines.
  static constexpr int kNormalColourIndex = 11;
  static constexpr int kWarningColourIndex = 24;

  // The routine (unstarted), bound to controller; the controller starts it on itself.
  static engine::IEnumerator Create(engine::Ref<MainController> controller);
};

}  // namespace appweave
