// `ServiceConnectScope`: the studio controller's connection to the local tracking service. Its
// routine probes the service (port 8001), checks the version, announces the working mode, and
// fetches the capture area, the transform and the camera record, retrying once per second of
// real time for at most 20 s. On success it lays out the capture area, starts the subscribers and
// installs the watchers that keep the service informed; on a version mismatch or a time-out it
// posts a notice, logs the reason and shows sub-page 1. Result completes either way. Main thread
// only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/foundation/AsyncResult.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class MainController;
class TakeDetails;

class ServiceConnectScope : public std::enable_shared_from_this<ServiceConnectScope> {
 public:
  static constexpr float kAttemptSeconds = 20.0f;
  static constexpr float kPauseSeconds = 1.0f;
  // The working-mode texts announced to the service.
  static constexpr std::string_view kModeAlternate = "alternate";
  static constexpr std::string_view kModeSecondary = "secondary";
  static constexpr std::string_view kModeStandard = "standard";
  static constexpr std::string_view kProfileCommand = "set_profile";
  static constexpr std::string_view kStatsRoutineName = "StudioStats";

  ServiceConnectScope(MainController& controller, std::shared_ptr<AsyncResult<bool>> result)
      : Controller(controller), Result(std::move(result)) {}

  MainController& Controller;
  std::shared_ptr<AsyncResult<bool>> Result;

  // The connection routine (not started).
  engine::IEnumerator Run();

  // Reactions installed on success.
  void SendProfilePoints(const std::shared_ptr<TakeDetails>& profile);
  void SendHandSourceFlag(bool serviceHands);
  std::shared_ptr<const link::ObjsFrame> GetCurrentFrame() const;
  void UpdatePointCloud();
  bool IsFrameFlowHealthy() const;

  // Why the last run failed (empty after success or before the end).
  std::string_view FailureReason() const { return failureReason_; }

 private:
  static engine::IEnumerator RunRoutine(std::shared_ptr<ServiceConnectScope> self);
  void OnConnected();
  void OnFailed(bool versionMismatch);
  std::string_view failureReason_;
};

}  // namespace appweave
