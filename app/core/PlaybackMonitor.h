// `PlaybackMonitor`: the studio controller's take playback: loads the chosen take's recorded
// frames (falling back to the first built-in take when a user take cannot be read), advances the
// playback position every frame at 60 frames per second, resets the live solver when the
// position jumps back, and reports playback runs by usage events until the first page change or
// the closing notice. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/ExitTriggers.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class MainController;
class TakeRecord;

class PlaybackMonitor {
 public:
  // The label of takes the user recorded (their names never go into usage events).
  static constexpr std::string_view kUserTakeLabel = "user take";

  struct PlaybackRun {
    std::string Key;
    float StartTime = 0.0f;
    float PausedTime = 0.0f;
  };

  explicit PlaybackMonitor(MainController& controller);
  PlaybackMonitor(const PlaybackMonitor&) = delete;
  PlaybackMonitor& operator=(const PlaybackMonitor&) = delete;

  // The take of key among the workspace's takes, then the built-in ones; the first built-in take
  // when none matches. Null when there is no take at all.
  std::shared_ptr<TakeRecord> FindRecord(const std::string& key) const;
  // Watcher reaction on the playback key: makes the found take current and loads its frames.
  void LoadSelectedRecord();
  std::string GetRecordLabel(const std::shared_ptr<TakeRecord>& record) const;
  // Watcher reaction on the playback position.
  void OnPositionChanged(float position);
  // Every frame: moves the position on while playback runs.
  void Advance();
  engine::IEnumerator CreateTelemetryRoutine();
  void ReportRunEnd();
  // Unsubscribes the stop handlers, stops the telemetry routine and closes an open run.
  void Stop();
  // Subscribes Stop to the page change and the closing notice.
  void SubscribeStop();

  std::optional<PlaybackRun> OpenRun;
  engine::Coroutine TelemetryRoutine;
  float LastPosition = 0.0f;

 private:
  MainController& controller_;
  ExitTriggers stopTriggers_;
};

}  // namespace appweave
