// Waits for a text file that another program leaves at a fixed name in the persistent data
// folder, takes its text and deletes it. The wait is stepped by the caller once per engine frame
// (a coroutine or a test): the file is checked at the first step and then every 0.5 s of scaled
// time. There is no time-out; stopping the routine ends the wait.
//
// The file carries a sign-in, so only a fresh plain file is taken: one larger than 16 KiB, one
// that is not a plain file (a link, a folder) or one last written before the wait began (left by
// an earlier run) is refused, removed where it can be, and the wait goes on. The text is never
// logged.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/AsyncResult.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class HandoffFileWatcher {
 public:
  explicit HandoffFileWatcher(std::filesystem::path persistentDataPath);

  // Starts the wait for the file in the engine's persistent data folder on `host` and returns its
  // result at once; the result completes with the file's text (never, when the host goes away
  // first or the file cannot be read).
  static std::shared_ptr<AsyncResult<std::string>> Start(engine::MonoBehaviour& host);

  // The waiting routine on the engine's persistent data folder and scaled time (not started);
  // the caller starts it on a host behaviour and reads watcher->Result() once it has finished.
  static engine::IEnumerator CreateWaitRoutine(std::shared_ptr<HandoffFileWatcher> watcher);

  // persistent data folder + separator + file name (plain concatenation).
  std::string FilePath() const;

  // One step at scaled engine time `now`; returns false once the file was taken (the result is
  // then set) or reading it failed (an error is logged and the result stays empty).
  bool Step(float now);
  const std::optional<std::string>& Result() const { return result_; }

 private:
  // Whether the file at path may be taken; otherwise logs why (once per reason) and removes it.
  bool Acceptable(const std::string& path);

  std::filesystem::path folder_;
  std::filesystem::file_time_type startedAt_{};
  std::string lastRefusal_;
  bool started_ = false;
  bool finished_ = false;
  float nextCheck_ = 0.0f;
  std::optional<std::string> result_;
};

// An engine behaviour without fields that only hosts the hand-off routine.
class HandoffRoutineHost : public engine::MonoBehaviour {};

}  // namespace appweave
