// What the application core uses of the device bridges (OSC streaming, hand-pose sources, the
// take exporter), which build later: the OSC destination, the stream object's pooled arrays, the
// hand-pose sources and samplers of take capture, and the take export. The bridges library
// implements IDeviceBridges and installs it at start-up; without it the OSC destination is read
// from the settings and the default hand-pose sampler gives no hand rotations. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

class TakeRecord;
class IAvatarSlot;
struct SettingsDataSubsection;

// The frame snapshot the OSC streamer last sent (AppState::CurrentStreamObject).
class IStreamSnapshot {
 public:
  virtual ~IStreamSnapshot() = default;
  // Returns the snapshot's pooled scratch arrays to their pools and drops the references.
  virtual void ReturnArrays() = 0;
  // The integer mode field: 0 for a posed character, other values for other sources.
  virtual std::int32_t SourceKind() const = 0;
};

// Hand rotations of a take, sampled over its normalised time.
class IHandPoseSampler {
 public:
  virtual ~IHandPoseSampler() = default;
  virtual void Reset() = 0;
  // The hand rotations at t (0..1), interpolated between the sampler's keyframes.
  virtual std::vector<engine::Quaternion> SampleAt(float t) = 0;
};

// One hand-pose source (kinds 2, 3 and 4, and the default source).
class IHandPoseSource {
 public:
  virtual ~IHandPoseSource() = default;
  // A sampler for the take's hand data; null when the source has none for it.
  virtual std::shared_ptr<IHandPoseSampler> CreateSampler(const TakeRecord& take) = 0;
  virtual void UpdateProgress(float value) = 0;
  virtual void UpdateFrame(float value) = 0;
};

struct OscTarget {
  std::string Host;
  std::int32_t Port = 0;
};

class IDeviceBridges {
 public:
  static constexpr const char* kSeamName = "device bridges";
  virtual ~IDeviceBridges() = default;
  // The destination of OSC output.
  virtual OscTarget GetTarget() = 0;
  // The sampler used when no source of a take's kind is available.
  virtual std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() = 0;
  // Writes the take loaded in slot to the motion file at path; failures throw.
  virtual void Export(IAvatarSlot& slot, const TakeRecord& take, const std::string& path,
                      const SettingsDataSubsection& options) = 0;
};

using DeviceBridgesSeam = SeamRegistry<IDeviceBridges>;

namespace DeviceBridges {
// The installed bridges' destination; else format 11's fixed local host and port 39580, or the
// settings' host and port.
OscTarget GetTarget();
// The installed bridges' default sampler; else one that gives no hand rotations.
std::shared_ptr<IHandPoseSampler> CreateDefaultSampler();
}  // namespace DeviceBridges

}  // namespace appweave
