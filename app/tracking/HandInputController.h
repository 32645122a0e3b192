// Turns external hand tracking (hand datagrams or controller datagrams on one UDP port) into
// per-frame hand data: frames are queued on the receiver thread (at most 8 of each kind, oldest
// dropped) and consumed once per engine frame on the main thread, where each hand is acquired by
// confidence and a run of good frames, held for a short time and released; feedback datagrams go
// back to the device while frames keep coming. It also estimates and smooths the yaw between the
// device and the avatar and turns processed frames into hand bone rotations.
// Every member runs on the main thread except the two receiver callbacks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/tracking/DatagramLayouts.h"
#include "app/tracking/HandDatagramReceiver.h"
#include "app/tracking/HandOutputFrame.h"
#include "app/tracking/LinkConstants.h"
#include "app/tracking/UdpDiscoveryResponder.h"

namespace appweave {

struct HandTrackState {
  bool Valid = false;
  float Confidence = 0.0f;
  float Time = 0.0f;  // real time of the last accepted frame, seconds
  engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  bool PositionValid = false;
};

struct HandAcquisition {
  bool Active = false;
  std::int32_t Count = 0;
};

struct HandAcquisitionSettings {
  float ConfidenceLow = 0.15f;
  float ConfidenceHigh = 0.4f;
  std::int32_t AcquireFrames = 3;
  float HoldTime = 0.3f;  // seconds; a non-positive value means 0.3
};

// Finger poses of a controller hand: four tables of 5 fingers x 3 joints. Controller fingers are
// interpolated from the third table to the first (or the fourth to the second) by the analog value.
using FingerPoseTables = std::array<std::array<engine::Quaternion, 15>, 4>;

class HandInputController {
 public:
  // Settings (seconds, degrees); configure before the receiver starts.
  int HandPort = link_constants::kHandDatagramPort;
  float FrameTimeout = 0.5f;
  bool FeedbackEnabled = true;
  float FeedbackInterval = 0.5f;  // used as at least 0.05
  bool AdvertiseEnabled = true;
  int DiscoveryPort = link_constants::kDiscoveryResponderPort;
  HandAcquisitionSettings Acquisition;
  bool SwapHands = false;
  int CalibrationSamples = 30;
  float CalibrationMinConfidence = 0.5f;
  float CalibrationMinSpan = 0.1f;
  float CalibrationStillness = 0.05f;
  float YawSmoothingRate = 5.0f;
  float YawSnapAngle = 30.0f;
  float RecalibrationAngle = 15.0f;
  int RecalibrationFrames = 60;

  // Output order of the 16 hand joints: output joint i is datagram joint JointOrderTable[i]
  // (0 is the hand itself, then 5 fingers of 3 joints from the palm outwards).
  static constexpr std::array<int, 16> JointOrderTable = {0, 1, 2,  3,  4,  5,  6,  7,
                                                          8, 9, 10, 11, 12, 13, 14, 15};
  // Parent entry of each output joint; every parent comes earlier.
  static constexpr std::array<int, 16> JointParentTable = {0, 0, 1, 2,  0,  4,  5,  0,
                                                           7, 8, 0, 10, 11, 0, 13, 14};

  HandInputController();
  ~HandInputController();
  HandInputController(const HandInputController&) = delete;
  HandInputController& operator=(const HandInputController&) = delete;

  // Hand source settings: (hand input switch, hand source kind); kind 4 selects UDP datagrams.
  using SourceGetter = std::function<std::pair<bool, int>()>;
  // First call: remembers the getter and applies its value at once; later calls do nothing.
  // Update applies it again after every change.
  void StartRoutineOnce(SourceGetter getter);
  void RefreshSource(bool handInput, int sourceKind);
  void StartReceiver();
  void StopReceiver();
  // Adds and starts the discovery responder announcing HandPort when advertising is on.
  void EnsureResponder();
  UdpDiscoveryResponder* Responder() { return responder_.get(); }
  HandDatagramReceiver* Receiver() { return receiver_.get(); }

  // Per engine frame: follows the source setting, then processes the queues.
  // realtime: seconds since start-up (real time); deltaTime: scaled frame time in seconds.
  void Update(float realtime, float deltaTime);
  void ProcessQueues(float realtime, float deltaTime);

  // Receiver-thread entry points (also used by tests to inject frames).
  void OnHandFrame(const HandPoseFrame& frame);
  void OnControllerFrame(const ControllerFrame& frame);

  void SetFrameProcessedHandler(std::function<void(const HandOutputFrame&)> handler) {
    frameProcessed_ = std::move(handler);
  }
  // Identity rotations until set.
  void SetFingerPoseTables(const FingerPoseTables& tables) { fingerTables_ = tables; }
  // The skeleton's hand bone list (each hand and its 15 finger bones, first hand then second);
  // the rotation buffer holds one entry per bone. Until set, a list of 32 bones is assumed.
  void SetHandBoneList(std::span<const std::int32_t> handBones) {
    handBones_.assign(handBones.begin(), handBones.end());
    handBonesSet_ = true;
  }
  std::size_t HandBoneCount() const { return handBonesSet_ ? handBones_.size() : 32u; }

  bool IsAnyHandTracked() const;
  bool IsReceiving() const { return receiving_; }
  bool IsRunning() const { return running_; }
  const HandTrackState& FirstHand() const { return firstHand_; }
  const HandTrackState& SecondHand() const { return secondHand_; }
  std::int32_t FramesReceived() const { return framesReceived_.load(); }
  std::size_t QueuedHandFrames() const;
  int FeedbackSent() const { return feedbackSent_; }

  // Yaw calibration against two world points of the avatar's rig (first hand side, second).
  bool UpdateYawCalibration(engine::Vector3 a, engine::Vector3 b);
  // Name under which the body code hands over the world positions of the avatar's two hand
  // bones (first hand, second hand); same as UpdateYawCalibration.
  bool SetHandAnchors(engine::Vector3 first, engine::Vector3 second) {
    return UpdateYawCalibration(first, second);
  }
  void ResetCalibration();
  void ResetSampling();
  void SmoothYaw(float deltaTime);
  float CalibratedYaw() const { return calibratedYaw_; }
  bool HasCalibration() const { return hasCalibration_; }
  float SmoothedYaw() const { return smoothedYaw_; }

  // Hand bone rotations: entries 0-15 first hand, 16-31 second hand.
  void CreateRotationBuffer() { CreateRotationBuffer(HandBoneCount()); }
  void CreateRotationBuffer(std::size_t handBoneCount);
  void ApplyFrame(const HandOutputFrame& frame);
  const std::vector<engine::Quaternion>& RotationBuffer() const { return rotationBuffer_; }

  static float WrapAngle(float degrees);
  static engine::Quaternion NormalizeOrIdentity(engine::Quaternion q);
  static bool IsUsableRotation(engine::Quaternion q);
  static engine::Quaternion ConvertHandRotation(bool flag, engine::Quaternion q);

  // Builds the 17-byte feedback datagram for `frameCount` at `unixSeconds`.
  static std::array<std::uint8_t, feedback_datagram::kDatagramBytes> BuildFeedback(
      double unixSeconds, std::int32_t frameCount);

 private:
  void ProcessFrame(const HandPoseFrame& frame, float now);
  void UpdateHandState(HandAcquisition& acquisition, const HandPose* hand, HandTrackState& state,
                       float now);
  void EmitFrame(const HandPoseFrame& frame);
  HandOutput BuildHandOutput(const HandPose* hand) const;
  void SendFeedback();
  HandPoseFrame BuildFrameFromController(const ControllerFrame& frame);
  HandPose BuildHandPoseFromController(int side, const ControllerHand& hand);
  void ApplyHand(int side, std::size_t first, const HandOutput& hand, float yaw);
  void ClearSampling();

  std::unique_ptr<HandDatagramReceiver> receiver_;
  std::unique_ptr<UdpDiscoveryResponder> responder_;
  SourceGetter sourceGetter_;
  std::optional<std::pair<bool, int>> lastSource_;

  mutable std::mutex queueMutex_;
  std::deque<ControllerFrame> controllerQueue_;
  std::deque<HandPoseFrame> handQueue_;
  bool controllerHands_ = false;
  std::array<float, 2> controllerValues_ = {0.0f, 0.0f};

  HandTrackState firstHand_;
  HandTrackState secondHand_;
  HandAcquisition firstAcquisition_;
  HandAcquisition secondAcquisition_;
  bool running_ = false;
  bool receiving_ = false;
  float lastFrameTime_ = 0.0f;
  float lastFeedbackTime_ = 0.0f;
  std::atomic<std::int32_t> framesReceived_{0};
  int feedbackSent_ = 0;
  std::function<void(const HandOutputFrame&)> frameProcessed_;
  FingerPoseTables fingerTables_;
  std::vector<std::int32_t> handBones_;
  bool handBonesSet_ = false;

  // Calibration state.
  float calibratedYaw_ = 0.0f;
  bool hasCalibration_ = false;
  float smoothedYaw_ = 180.0f;
  engine::Vector3 lastFirst_{0.0f, 0.0f, 0.0f};
  engine::Vector3 lastSecond_{0.0f, 0.0f, 0.0f};
  bool lastPositionsSet_ = false;
  std::int32_t sampleCount_ = 0;
  std::int32_t disagreementCount_ = 0;
  std::vector<float> samples_;
  std::vector<engine::Quaternion> rotationBuffer_;
};

}  // namespace appweave
