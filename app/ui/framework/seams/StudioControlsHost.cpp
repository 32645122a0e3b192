/*
 * Forwards the events of up to three controls to one host and collects, for each control given, an
 * action that removes its handlers by the ids Add returned. The caller gets a single function that
 * runs them all.
 */
#include "app/ui/framework/seams/StudioControlsHost.h"

#include <vector>

#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/RangeGraphControl.h"
#include "app/ui/framework/SkeletonOptionsView.h"

namespace appweave::ui {

std::function<void()> ConnectStudioControls(StudioControlsHost& host, PlaybackBar* playbackBar,
                                            SkeletonOptionsView* optionsView, RangeGraphControl* rangeGraph) {
  // Stays empty when all controls are null, and the returned function then does nothing. The
  // handlers hold the host by reference and the undo actions hold raw control pointers, so both
  // must still exist when the undo runs.
  std::vector<std::function<void()>> undo;
  if (playbackBar) {
    const int id = playbackBar->PositionChanged.Add([&host](float fraction) { host.OnPlaybackSeek(fraction); });
    undo.emplace_back([playbackBar, id] { playbackBar->PositionChanged.Remove(id); });
  }
  if (optionsView) {
    const int id = optionsView->Changed.Add([&host] { host.OnSkeletonOptionsChanged(); });
    undo.emplace_back([optionsView, id] { optionsView->Changed.Remove(id); });
  }
  if (rangeGraph) {
    const int changed = rangeGraph->Changed.Add([&host] { host.OnRangeGraphChanged(); });
    const int mode = rangeGraph->ModeChanged.Add([&host](RangeGraphAction a) { host.OnRangeGraphModeChanged(a); });
    const int point = rangeGraph->PointChanged.Add([&host](RangeGraphView v) { host.OnRangeGraphPointChanged(v); });
    undo.emplace_back([rangeGraph, changed, mode, point] {
      rangeGraph->Changed.Remove(changed);
      rangeGraph->ModeChanged.Remove(mode);
      rangeGraph->PointChanged.Remove(point);
    });
  }
  return [undo = std::move(undo)] {
    for (const auto& action : undo) action();
  };
}

}  // namespace appweave::ui
