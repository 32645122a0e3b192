// Stand-in for the studio in the framework's tests: records every call of StudioControlsHost in
// order, as text ("seek 0.25", "options", "graph", "mode 3", "point 1"), and the last values.
#pragma once

#include <string>
#include <vector>

#include "app/ui/framework/seams/StudioControlsHost.h"

namespace appweave::ui {

class RecordingStudioControlsHost : public StudioControlsHost {
 public:
  std::vector<std::string> calls;
  float lastSeek = -1.0f;
  RangeGraphAction lastMode = RangeGraphAction::Level0;
  RangeGraphView lastView = RangeGraphView::None;

  void OnPlaybackSeek(float fraction) override {
    lastSeek = fraction;
    calls.push_back("seek " + std::to_string(fraction));
  }
  void OnSkeletonOptionsChanged() override { calls.emplace_back("options"); }
  void OnRangeGraphChanged() override { calls.emplace_back("graph"); }
  void OnRangeGraphModeChanged(RangeGraphAction mode) override {
    lastMode = mode;
    calls.push_back("mode " + std::to_string(static_cast<int>(mode)));
  }
  void OnRangeGraphPointChanged(RangeGraphView view) override {
    lastView = view;
    calls.push_back("point " + std::to_string(static_cast<int>(view)));
  }
};

}  // namespace appweave::ui
