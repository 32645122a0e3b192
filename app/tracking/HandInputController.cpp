/*
 * Turns queued hand and controller frames into tracked hand states and output frames. The receiver
 * thread enters through OnHandFrame and OnControllerFrame, which fill bounded queues under
 * queueMutex_. Update follows the source setting, then drains the queues, converts controller
 * frames to hand poses and runs each frame through acquisition before the output callback sees it.
 * The held controller values and the flag that chooses between the queues are shared by both
 * threads and belong to the same mutex.
 */
#include "app/tracking/HandInputController.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "app/tracking/ByteReader.h"
#include "app/tracking/HandRotationMath.h"
#include "app/tracking/LinkConstants.h"

namespace appweave {
namespace {

constexpr std::size_t kQueueCapacity = 8;
constexpr int kUdpSourceKind = 4;

double UnixSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

float SmoothStepWeight(float confidence, const HandAcquisitionSettings& settings) {
  const float range = settings.ConfidenceHigh - settings.ConfidenceLow;
  // Without a positive range the ramp becomes a plain threshold at ConfidenceLow, which avoids a
  // division by zero. With limits 0.2 and 0.6, a confidence of 0.4 gives t = 0.5 and a weight of
  // 0.5.
  float t = range > 0.0f ? (confidence - settings.ConfidenceLow) / range
                         : (confidence >= settings.ConfidenceLow ? 1.0f : 0.0f);
  // NaN passes through clamp unchanged, so it is turned into zero weight first.
  t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

HandInputController::HandInputController() {
  for (auto& table : fingerTables_) table.fill(kIdentityRotation);
}

HandInputController::~HandInputController() { StopReceiver(); }

void HandInputController::StartRoutineOnce(SourceGetter getter) {
  if (sourceGetter_ || !getter) return;
  sourceGetter_ = std::move(getter);
  // Remembering the first answer keeps the next Update from seeing a change and restarting the
  // receiver. Later getters are ignored.
  lastSource_ = sourceGetter_();
  RefreshSource(lastSource_->first, lastSource_->second);
}

void HandInputController::RefreshSource(bool handInput, int sourceKind) {
  StopReceiver();
  if (handInput && sourceKind == kUdpSourceKind) StartReceiver();
}

void HandInputController::StartReceiver() {
  if (running_) return;
  firstAcquisition_ = {};
  secondAcquisition_ = {};
  receiver_ = std::make_unique<HandDatagramReceiver>(HandPort, FrameTimeout);
  // Both handlers are set before Start, so the first datagram already finds them.
  receiver_->SetFrameHandler([this](const HandPoseFrame& frame) { OnHandFrame(frame); });
  receiver_->SetControllerHandler(
      [this](const ControllerFrame& frame) { OnControllerFrame(frame); });
  receiver_->Start();
  running_ = true;
  lastFeedbackTime_ = 0.0f;
}

void HandInputController::StopReceiver() {
  if (!running_) return;
  if (receiver_) receiver_->Stop();  // joins the receiver thread: no callback runs after this
  receiver_.reset();
  running_ = false;
  receiving_ = false;
  {
    // Locked only after the join: a callback may be waiting for this mutex, and holding it across
    // Stop would leave both threads waiting. Clearing after the join also means nothing can refill
    // the queues.
    std::lock_guard<std::mutex> lock(queueMutex_);
    controllerQueue_.clear();
    handQueue_.clear();
    controllerValues_ = {0.0f, 0.0f};
    controllerHands_ = false;
  }
  firstHand_.Valid = false;
  secondHand_.Valid = false;
}

void HandInputController::EnsureResponder() {
  if (!AdvertiseEnabled || responder_) return;
  responder_ = std::make_unique<UdpDiscoveryResponder>();
  responder_->ListenPort = DiscoveryPort;
  responder_->AnnouncedPort = HandPort;
  responder_->StartResponder();
}

bool HandInputController::IsAnyHandTracked() const {
  return receiving_ && (firstHand_.Valid || secondHand_.Valid);
}

std::size_t HandInputController::QueuedHandFrames() const {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return handQueue_.size();
}

void HandInputController::OnHandFrame(const HandPoseFrame& frame) {
  framesReceived_.fetch_add(1);
  std::lock_guard<std::mutex> lock(queueMutex_);
  // When Update falls behind, the oldest frame goes and the newest eight stay. framesReceived_ has
  // already counted the dropped one.
  if (handQueue_.size() >= kQueueCapacity) handQueue_.pop_front();
  handQueue_.push_back(frame);
}

void HandInputController::OnControllerFrame(const ControllerFrame& frame) {
  framesReceived_.fetch_add(1);
  std::lock_guard<std::mutex> lock(queueMutex_);
  // The newest controller frame alone decides; one usable rotation on either hand is enough to
  // select the controller queue.
  controllerHands_ = frame.First.RotationValid || frame.Second.RotationValid;
  if (controllerQueue_.size() >= kQueueCapacity) {
    // The dropped frame's analog values are kept so a trigger change is not lost.
    const ControllerFrame& removed = controllerQueue_.front();
    if (removed.First.ValueValid) controllerValues_[0] = removed.First.Value;
    if (removed.Second.ValueValid) controllerValues_[1] = removed.Second.Value;
    controllerQueue_.pop_front();
  }
  controllerQueue_.push_back(frame);
}

void HandInputController::Update(float realtime, float deltaTime) {
  if (sourceGetter_) {
    const std::pair<bool, int> source = sourceGetter_();
    if (!lastSource_ || *lastSource_ != source) {
      lastSource_ = source;
      RefreshSource(source.first, source.second);
    }
  }
  ProcessQueues(realtime, deltaTime);
}

void HandInputController::ProcessQueues(float realtime, float deltaTime) {
  if (!running_) return;
  SmoothYaw(deltaTime);
  std::vector<HandPoseFrame> frames;
  bool built = false;
  {
    // The conversion stays under the lock because it reads and updates controllerValues_. The
    // frames are processed after it is released, so the output callback does not block the
    // receiver thread.
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!controllerQueue_.empty() || !handQueue_.empty()) {
      built = true;
      if (controllerHands_) {
        for (const ControllerFrame& frame : controllerQueue_) {
          frames.push_back(BuildFrameFromController(frame));
        }
      } else {
        // Controller frames without a usable rotation may leave this list empty, yet they still
        // count as traffic and renew lastFrameTime_ below.
        frames.assign(handQueue_.begin(), handQueue_.end());
      }
      controllerQueue_.clear();
      handQueue_.clear();
    }
  }
  if (built) {
    lastFrameTime_ = realtime;
    receiving_ = true;
    for (const HandPoseFrame& frame : frames) ProcessFrame(frame, realtime);
  }
  if (receiving_ && realtime - lastFrameTime_ > FrameTimeout) {
    receiving_ = false;
    firstHand_.Valid = false;
    secondHand_.Valid = false;
    // After a silence longer than FrameTimeout both hands must pass acquisition from the start.
    firstAcquisition_ = {};
    secondAcquisition_ = {};
  }
  if (FeedbackEnabled && receiving_ && receiver_) {
    // An interval of 0.01 is raised to 0.05, which limits feedback to about 20 datagrams a second.
    if (realtime - lastFeedbackTime_ >= std::max(0.05f, FeedbackInterval)) {
      lastFeedbackTime_ = realtime;
      SendFeedback();
    }
  }
}

void HandInputController::ProcessFrame(const HandPoseFrame& frame, float now) {
  const HandPose& first = SwapHands ? frame.Side1 : frame.Side0;
  const HandPose& second = SwapHands ? frame.Side0 : frame.Side1;
  UpdateHandState(firstAcquisition_, &first, firstHand_, now);
  UpdateHandState(secondAcquisition_, &second, secondHand_, now);
  EmitFrame(frame);
}

void HandInputController::UpdateHandState(HandAcquisition& acquisition, const HandPose* hand,
                                          HandTrackState& state, float now) {
  const float weight = hand != nullptr ? SmoothStepWeight(hand->Confidence, Acquisition) : 0.0f;
  if (hand != nullptr && weight >= 0.01f && hand->WristValid) {
    // Once enough good frames have been counted, a weight of 0.01 is sufficient, so a tracked hand
    // survives dips that would not have started it.
    bool accept = acquisition.Active && acquisition.Count >= Acquisition.AcquireFrames;
    if (!accept) {
      if (!acquisition.Active) {
        acquisition.Active = true;
        acquisition.Count = 0;
        accept = Acquisition.AcquireFrames < 1;
      }
      if (!accept) {
        const auto valid = std::count(hand->JointValid.begin(), hand->JointValid.end(), true);
        const float fraction = static_cast<float>(valid) * (1.0f / 16.0f);
        // Good frames must be consecutive: with AcquireFrames 3, good, good, bad, good leaves the
        // count at 1. The joint share needs 10 of 16, since 9 give only 0.5625.
        acquisition.Count = (weight >= 0.5f && fraction >= 0.6f) ? acquisition.Count + 1 : 0;
        accept = acquisition.Count >= Acquisition.AcquireFrames;
      }
    }
    if (accept) {
      state.Valid = true;
      state.Confidence = hand->Confidence;
      state.Time = now;
      state.Position = hand->Position;
      state.PositionValid = hand->PositionValid;
    }
    return;
  }
  const float hold = Acquisition.HoldTime > 0.0f ? Acquisition.HoldTime : 0.3f;
  // The count is kept while holding, so an acquired hand is accepted again with its next usable
  // frame. state.Time moves only on acceptance, so the hold runs from the last accepted frame.
  if (acquisition.Active && now - state.Time <= hold) return;  // held
  state.Valid = false;
  state.PositionValid = false;
  state.Position = engine::Vector3(0.0f, 0.0f, 0.0f);
  acquisition.Active = false;
}

void HandInputController::EmitFrame(const HandPoseFrame& frame) {
  if (!frameProcessed_) return;
  const HandPose& first = SwapHands ? frame.Side1 : frame.Side0;
  const HandPose& second = SwapHands ? frame.Side0 : frame.Side1;
  HandOutputFrame output;
  output.Timestamp = frame.Timestamp;
  output.Yaw = smoothedYaw_;
  output.First = BuildHandOutput(&first);
  output.Second = BuildHandOutput(&second);
  frameProcessed_(output);
}

HandOutput HandInputController::BuildHandOutput(const HandPose* hand) const {
  HandOutput output;
  if (hand == nullptr) return output;  // untracked, zero joint rotations
  for (std::size_t i = 0; i < 16; ++i) {
    // The table gives, for each output position, the joint index to read from the pose;
    // BuildHandPoseFromController writes through the same table.
    const auto j = static_cast<std::size_t>(JointOrderTable[i]);
    output.JointValid[i] = hand->JointValid[j];
    output.JointRotations[i] =
        hand->JointValid[j] ? NormalizeOrIdentity(hand->JointRotations[j]) : kIdentityRotation;
  }
  // Judged from this frame alone, so it can differ from the state kept by UpdateHandState, which
  // acquires and holds over time.
  output.Tracked = hand->WristValid && hand->Confidence >= Acquisition.ConfidenceLow;
  output.WristRotation = NormalizeOrIdentity(hand->WristRotation);
  output.WristValid = hand->WristValid;
  output.Position = hand->Position;
  output.PositionValid = hand->PositionValid;
  return output;
}

std::array<std::uint8_t, feedback_datagram::kDatagramBytes> HandInputController::BuildFeedback(
    double unixSeconds, std::int32_t frameCount) {
  std::array<std::uint8_t, feedback_datagram::kDatagramBytes> bytes{};
  std::memcpy(bytes.data(), link_constants::kFeedbackMagic.data(), datagram::kMagicBytes);
  bytes[datagram::kTypeOffset] = feedback_datagram::kType;
  byte_reader::PutF64(&bytes[datagram::kTimeOffset], unixSeconds);
  byte_reader::PutU32(&bytes[feedback_datagram::kFrameCountOffset],
                      static_cast<std::uint32_t>(frameCount));
  return bytes;
}

void HandInputController::SendFeedback() {
  const auto bytes = BuildFeedback(UnixSeconds(), framesReceived_.load());
  if (receiver_->SendToLastSender(bytes)) ++feedbackSent_;
}

HandPoseFrame HandInputController::BuildFrameFromController(const ControllerFrame& frame) {
  HandPoseFrame pose;
  pose.Timestamp = frame.Timestamp;
  pose.Side0 = BuildHandPoseFromController(1, frame.First);
  pose.Side1 = BuildHandPoseFromController(0, frame.Second);
  return pose;
}

HandPose HandInputController::BuildHandPoseFromController(int side, const ControllerHand& hand) {
  // Runs under queueMutex_ (called while draining the queues).
  const std::size_t valueIndex = side == 1 ? 0u : 1u;
  // A frame without a valid value reuses the last one: after 0.7, the fingers stay at 0.7 until a
  // new value arrives.
  if (hand.ValueValid) controllerValues_[valueIndex] = hand.Value;
  HandPose pose;
  pose.Confidence = hand.RotationValid ? 1.0f : 0.0f;
  pose.WristValid = hand.RotationValid;
  pose.PositionValid = hand.PositionValid;
  pose.Position = hand.Position;
  // Look rotation with forward = world forward and up = world left (side 1) or right (side 0):
  // a quarter turn about the forward axis.
  pose.WristRotation = hand.Rotation * hand_math::AngleAxisForward(side == 1 ? 90.0f : -90.0f);
  // True for side 1 with SwapHands set and for side 0 without it; it selects tables 3 and 1
  // instead of 2 and 0.
  const bool swapped = SwapHands == (side == 1);
  const auto& from = fingerTables_[swapped ? 3 : 2];
  const auto& to = fingerTables_[swapped ? 1 : 0];
  const float value = controllerValues_[valueIndex];
  for (std::size_t i = 0; i < 15; ++i) {
    const engine::Quaternion finger = hand_math::Slerp(from[i], to[i], value);
    // Entry 0 of the table is skipped, so the joint it names keeps its default rotation; the 15
    // blended rotations use entries 1 to 15.
    pose.JointRotations[static_cast<std::size_t>(JointOrderTable[i + 1])] =
        ConvertHandRotation(swapped, finger);
  }
  // Marking all joints valid lets the pose meet the joint share that UpdateHandState asks for.
  pose.JointValid.fill(true);
  return pose;
}

}  // namespace appweave
