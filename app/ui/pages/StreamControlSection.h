// `StreamControlSection`: the streaming block of a view: the start/stop button and state label,
// the help link per output format, the info popup, the live status report and, for the
// remote-control output (format 11), a timed check that asks the receiver to answer and reports
// by sound, text and usage event whether it did. Everything shown follows the application state
// and the receiver's state through watchers; the section's state lives in the object Build
// returns, which the section's routines and callbacks share. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bridges/RemoteControlState.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/StreamReportView.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/AudioClip.h"
#include "platform/engine/render/AudioSource.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

class StreamControlSection : public std::enable_shared_from_this<StreamControlSection> {
 public:
  using Condition = std::function<bool()>;
  using NameSource = std::function<std::optional<std::string>()>;
  using RemoteStateSource = std::function<RemoteControlState()>;

  struct Arguments {
    engine::Ref<engine::MonoBehaviour> host;         // runs the routines; receives the audio source
    engine::Ref<PopupLayerService> popupService;
    std::shared_ptr<engine::VisualElement> infoPopup;  // hidden at build, shown at the mouse
    bool allowOptionB = false;                        // whether the second option joins the features
    Condition blockCondition;                         // true: the stream must not run
    NameSource activityName;                          // the name the stream is timed under
    RemoteStateSource remoteState;                    // the receiver's state (the streamer's by default)
  };

  // Seconds of the countdown, of the wait for the probe and of the wait for the reply.
  static constexpr std::int32_t kCountdown = 10;
  static constexpr float kProbeWaitSeconds = 1.0f;
  static constexpr float kReplyWaitSeconds = 10.0f;
  static constexpr float kRefreshSeconds = 0.5f;
  static constexpr std::int32_t kRemoteFormat = 11;
  static constexpr std::int32_t kMaxStreamErrors = 11;

  // Builds the section on the elements below root (InvalidDataError for a missing one).
  static std::shared_ptr<StreamControlSection> Build(engine::VisualElement& root, Arguments arguments);

  void StartStop();
  void ShowBlockedPopup(const std::vector<std::string>& names);
  bool IsCheckAvailable() const;
  void StartCheck();
  void CancelCheck();
  void ReportCheckUnavailable();
  void OnQuit();
  void RefreshStatusReport();
  // Runs refresh on host every `seconds` of game time, the first at once. A refresh that throws
  // is written to the log and the routine goes on.
  static engine::Coroutine RunRefresh(const engine::Ref<engine::MonoBehaviour>& host, std::function<void()> refresh,
                                      float seconds);

  const std::optional<std::string>& CheckProgress() const { return checkProgress_; }
  const std::optional<std::string>& CheckResult() const { return checkResult_; }
  bool CheckRunning() const { return checkHandle_.has_value(); }
  const engine::Ref<engine::AudioSource>& Audio() const { return audio_; }
  // The tick, success and failure clips.
  const std::array<std::shared_ptr<engine::AudioClip>, 3>& Clips() const { return clips_; }

 private:
  explicit StreamControlSection(Arguments arguments) : args_(std::move(arguments)) {}
  struct Elements;
  static engine::IEnumerator TimedCheckRoutine(std::shared_ptr<StreamControlSection> section);
  void ApplyCheckAreaRule();
  void FinishCheck(bool success, std::optional<std::string_view> reason, std::optional<std::string_view> text);
  void Unsubscribe();

  Arguments args_;
  std::shared_ptr<Elements> elements_;
  std::shared_ptr<StreamReportView> report_;
  std::optional<engine::Coroutine> checkHandle_;
  std::optional<std::string> checkProgress_;
  std::optional<std::string> checkResult_;
  engine::Ref<engine::AudioSource> audio_;
  std::array<std::shared_ptr<engine::AudioClip>, 3> clips_;
  int quitHandler_ = 0;
  int pageHandler_ = 0;
  bool subscribed_ = false;
};

}  // namespace appweave::ui
