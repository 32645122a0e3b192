// The main controller's frame slots: decoding the solved motion of tracked objects, filing the
// frames drained from the object-frame queue under their first object's state, and the frame
// conversion that take capture uses.
#include <bit>
#include <cstring>
#include <exception>
#include <string>

#include "app/core/MainController.h"
#include "app/core/RecordedFrameConverter.h"
#include "app/foundation/Errors.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "app/tracking/ServiceHostComponent.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"

namespace appweave {

namespace {

// Offsets of the blocks of one solved-motion record (floats).
constexpr std::size_t kRotationBlock = 165;
constexpr std::size_t kVectorsBBlock = 495;
constexpr std::size_t kVectorsCBlock = 660;
constexpr std::size_t kPairBlock = 825;
constexpr std::size_t kOffsetBlock = 827;

float ReadFloatLe(const char* bytes) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
  return std::bit_cast<float>(bits);
}

// A vector of length 1e-5 or less normalises to zero.
engine::Vector3 NormaliseOrZero(const engine::Vector3& v) { return engine::Vector3::Normalize(v); }

}  // namespace

PoseRecord MainController::DecodePose(const std::shared_ptr<const link::ObjEntry>& entry) {
  if (!entry) throw engine::NullReferenceException("MainController: no entry to decode");
  const std::string& motion = entry->motion();
  const std::size_t count = motion.size() / sizeof(float);
  if (count != static_cast<std::size_t>(MotionWidth) || motion.size() % sizeof(float) != 0) {
    throw InvalidDataError("Solved motion holds " + std::to_string(count) + " floats (" +
                           std::to_string(motion.size()) + " bytes); expected " + std::to_string(MotionWidth));
  }
  const char* data = motion.data();
  auto v = [data](std::size_t i) { return ReadFloatLe(data + i * sizeof(float)); };

  PoseRecord pose = PoseRecord::Rent();
  pose.Source = entry;
  auto& positions = *pose.Positions;
  auto& rotations = *pose.Rotations;
  auto& vectorsB = *pose.VectorsB;
  auto& vectorsC = *pose.VectorsC;
  auto& offsets = *pose.BoneOffsets;
  for (std::size_t j = 0; j < static_cast<std::size_t>(PoseRecord::kJointCount); ++j) {
    // The service's frame is mirrored across x = 0 against the engine's.
    positions[j] = engine::Vector3(-v(3 * j), v(3 * j + 1), v(3 * j + 2));
    const std::size_t k = kRotationBlock + 6 * j;
    const engine::Vector3 a = NormaliseOrZero(engine::Vector3(v(k), v(k + 2), v(k + 4)));
    const engine::Vector3 b = NormaliseOrZero(engine::Vector3(v(k + 1), v(k + 3), v(k + 5)));
    const engine::Vector3 forward = NormaliseOrZero(engine::Vector3::Cross(a, b));
    const engine::Quaternion r = engine::Quaternion::LookRotation(forward, b);
    rotations[j] = engine::Quaternion(r.x, -r.y, -r.z, r.w);
    const std::size_t kb = kVectorsBBlock + 3 * j;
    vectorsB[j] = engine::Vector3(-v(kb), v(kb + 1), v(kb + 2));
    const std::size_t kc = kVectorsCBlock + 3 * j;
    vectorsC[j] = engine::Vector3(-v(kc), v(kc + 1), v(kc + 2));
  }
  pose.Pair = engine::Vector2(v(kPairBlock), v(kPairBlock + 1));
  for (std::size_t j = 0; j < static_cast<std::size_t>(PoseRecord::kBoneOffsetCount); ++j) {
    const std::size_t ko = kOffsetBlock + 3 * j;
    offsets[j] = engine::Vector3(v(ko), v(ko + 1), v(ko + 2));
  }
  return pose;
}

FrameSlot MainController::BuildSlot(const std::shared_ptr<const link::ObjsFrame>& frame) {
  FrameSlot slot;
  slot.Frame = frame;
  slot.Poses = std::make_shared<std::vector<PoseRecord>>();
  if (!frame) return slot;
  try {
    for (int i = 0; i < frame->objs_size(); ++i) {
      const link::ObjEntry& entry = frame->objs(i);
      if (!IsFlagged(entry)) continue;
      try {
        // The entry shares the frame's lifetime.
        slot.Poses->push_back(DecodePose(std::shared_ptr<const link::ObjEntry>(frame, &entry)));
      } catch (const InvalidDataError& error) {
        // One malformed object must not cost the frame's other objects.
        engine::Debug::LogWarning(std::string("Dropped a tracked object of frame ") +
                                  std::to_string(frame->frame_id()) + ": " + error.what());
      }
    }
  } catch (...) {
    slot.Release();
    throw;
  }
  return slot;
}

bool MainController::DrainObjectFrames(FrameSlot& newest) {
  const float now = engine::Time::time();
  newest = FrameSlot{};
  bool result = false;
  ServiceHost* host = Host();
  for (;;) {
    ObjsFrameSubscriber* subscriber = host != nullptr ? host->ObjectFrames() : nullptr;
    if (subscriber == nullptr) return result;
    link::ObjsFrame message;
    if (!subscriber->TryDequeue(message)) return result;
    FrameSlot slot = BuildSlot(std::make_shared<const link::ObjsFrame>(std::move(message)));
    slot.ArrivalTime = now;
    newest = slot;
    const std::int32_t state = slot.GetFirstObjectState();
    auto found = Slots.find(state);
    if (found != Slots.end()) {
      if (found->second.Poses) found->second.Release();
      found->second = slot;
    } else {
      // A state value the protocol does not define gets a slot of its own.
      Slots.emplace(state, slot);
    }
    result = true;
  }
}

// Take capture converts through the same decoding as the live frames.
void MainController::ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) {
  RecordedFrameConverter().ConvertFrame(frame, entries);
}

bool MainController::HasObjectData(const FrameEntries& entries) { return RecordedFrameConverter().HasObjectData(entries); }

ObjectFrameData& MainController::GetObjectData(FrameEntries& entries) {
  return RecordedFrameConverter().GetObjectData(entries);
}

void MainController::ReleaseFrame(FrameEntries& entries) { RecordedFrameConverter().ReleaseFrame(entries); }

}  // namespace appweave
