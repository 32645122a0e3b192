// The studio controller's clip preview: seeking the built-in clip from the playback bar and to the
// fixed frames of the guided steps.
#include <string>

#include <stdexcept>
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/StudioController.h"

namespace appweave {
namespace {

// The frames the guided step kinds 0 to 9 show; kind 7 shows kStepFrameWithSpring instead while the
// spring stage is on.
constexpr std::int32_t kStepFrames[StudioController::kStepFrameKinds] = {3054, 2532, 3647, 2115, 2508,
                                                                         4050, 2532, 2532, 106,  1277};
constexpr std::int32_t kSpringStepKind = 7;
constexpr std::int32_t kStepFrameWithSpring = 1277;

float Duration(const StudioController& c) { return c.clipDuration ? c.clipDuration() : 0.0f; }

}  // namespace

std::int32_t StudioController::StepFrame(std::int32_t kind, bool optionCFlag) {
  if (kind < 0 || kind >= kStepFrameKinds) {
    throw std::invalid_argument("Studio: no guided step frame of kind " + std::to_string(kind));
  }
  if (kind == kSpringStepKind && optionCFlag) return kStepFrameWithSpring;
  return kStepFrames[kind];
}

void StudioController::ResetPreviewStages() {
  if (clearPreviewStages) clearPreviewStages();
  ResetTrails();
}

void StudioController::SeekToFraction(float x) {
  const float d = Duration(*this);
  // A clip without length has no time to go to: its time stays.
  if (d > 0.0f) clipTime = d * x;
  ResetPreviewStages();
}

void StudioController::SeekToFrame(std::int32_t frame) {
  clipTime = static_cast<float>(frame) / kClipFramesPerSecond;
  const float d = Duration(*this);
  if (playbackBar != nullptr) {
    playbackBar->SetPlaying(false);
    // A clip of length 0 shows the bar's end rather than dividing by its length.
    playbackBar->SetPosition(d > 0.0f ? clipTime / d : 1.0f);
  }
  ResetPreviewStages();
}

void StudioController::SeekToStepFrame(std::int32_t kind) {
  const bool spring = configEditor != nullptr && configEditor->Options().optionCFlag;
  SeekToFrame(StepFrame(kind, spring));
}

}  // namespace appweave
