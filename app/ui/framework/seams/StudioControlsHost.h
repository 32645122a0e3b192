// `StudioControlsHost`: what the studio's transport, options and range-graph controls call in the
// studio. The framework cannot see the studio (it stands on the framework), so the studio's state
// object implements this and ConnectStudioControls subscribes it to the controls' events; the
// returned action undoes the subscriptions (call it before binding the controls again).
// RecordingStudioControlsHost is the stand-in the framework's tests use. Main thread only.
#pragma once

#include <functional>

#include "app/ui/framework/RangeGraphAction.h"

namespace appweave::ui {

class PlaybackBar;
class SkeletonOptionsView;
class RangeGraphControl;

class StudioControlsHost {
 public:
  virtual ~StudioControlsHost() = default;
  // The user moved the playback slider to fraction (the bar is playing again).
  virtual void OnPlaybackSeek(float fraction) = 0;
  // The skeleton options record changed (a slider, the toggle or a reset).
  virtual void OnSkeletonOptionsChanged() = 0;
  // A range-graph drag step wrote the profile.
  virtual void OnRangeGraphChanged() = 0;
  // A press on a range-graph handle made its action the mode.
  virtual void OnRangeGraphModeChanged(RangeGraphAction mode) = 0;
  // ... in this view.
  virtual void OnRangeGraphPointChanged(RangeGraphView view) = 0;
};

// Subscribes host to the controls given (any may be null); returns the undo action.
std::function<void()> ConnectStudioControls(StudioControlsHost& host, PlaybackBar* playbackBar,
                                            SkeletonOptionsView* optionsView, RangeGraphControl* rangeGraph);

}  // namespace appweave::ui
