// What the skeleton and avatar code reads of the application core: the process-wide state with
// its global settings and current workspace, the workspace's take details, relative-path
// resolution, new identifiers and recorded clips.
//
// The application core implements IAppCore and installs it in AppCoreSeam at start-up. Until it
// does (tools, tests, benchmarks), CurrentAppSettings() reads the settings' created values.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/seams/IkRigSeam.h"
#include "app/avatar/seams/SeamRegistry.h"
#include "app/foundation/CommonExtensionsRotation.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// The global settings this library reads, at every use.
class IAppSettings {
 public:
  virtual ~IAppSettings() = default;
  // Opacity of the avatars' transparent display materials; 0.5 when created.
  virtual float AvatarOpacity() const = 0;
  // Pose application mirrors the pose left to right; false when created.
  virtual bool MirrorPose() const = 0;
  // Pose application removes the root's horizontal position and heading; false when created.
  virtual bool LockRootInPlace() const = 0;
};

// One take-details entry of the workspace.
class ITakeDetails {
 public:
  virtual ~ITakeDetails() = default;
  virtual bool IsSelected() const = 0;
  virtual std::span<const float> Values() const = 0;
  // The preview record; null when absent.
  virtual const IkRigOptions* PreviewRecord() const = 0;
};

class IWorkspace {
 public:
  virtual ~IWorkspace() = default;
  virtual std::string RootFolder() const = 0;
  virtual std::vector<std::shared_ptr<ITakeDetails>> TakeDetailsList() const = 0;
};

// A stored take.
class ITakeRecord {
 public:
  virtual ~ITakeRecord() = default;
  // True when the take has no data reference.
  virtual bool IsEmpty() const = 0;
};

// One sample of a recorded clip: per bone a position and a rotation, and the segment's pair value.
struct RecordedPoseSample {
  std::vector<engine::Vector3> positions;
  std::vector<engine::Quaternion> rotations;
  engine::Vector2 pairValue;
};

class IRecordedClip {
 public:
  virtual ~IRecordedClip() = default;
  // The number of entries of its pair-value list.
  virtual int32_t FrameCount() const = 0;
  // Per bone a cubic spline through the segment's four frames (rotations normalised first) and
  // the pair value of the segment's second frame.
  virtual RecordedPoseSample SampleSpline(const CommonExtensions::SplineIndices& segment) const = 0;
  // One recorded frame's entries (frame below FrameCount()): its id, per bone position and
  // rotation, pair value and flag.
  virtual int32_t FrameId(int32_t frame) const = 0;
  virtual std::span<const engine::Vector3> Positions(int32_t frame) const = 0;
  virtual std::span<const engine::Quaternion> Rotations(int32_t frame) const = 0;
  virtual engine::Vector2 PairValue(int32_t frame) const = 0;
  virtual bool Flag(int32_t frame) const = 0;
  // Gives each of the five per-frame lists room for frames entries.
  virtual void Reserve(int32_t frames) = 0;
  // Appends one frame to the five lists.
  virtual void AppendFrame(int32_t frameId, std::span<const engine::Vector3> positions,
                           std::span<const engine::Quaternion> rotations, engine::Vector2 pairValue, bool flag) = 0;
};

class IAppCore {
 public:
  static constexpr const char* kSeamName = "application core";
  virtual ~IAppCore() = default;
  virtual const IAppSettings& Settings() const = 0;
  // The current workspace; null before the application has started.
  virtual IWorkspace* CurrentWorkspace() const = 0;
  // Both kinds of slash become the platform's separator, then the workspace's root folder is
  // combined with the path (an absolute path wins).
  virtual std::string ResolveRelative(const IWorkspace& workspace, std::string_view relative) const = 0;
  // A new GUID in text form (the identifier of a new identified record).
  virtual std::string NewIdentifier() const = 0;
  // A clip with its five per-frame lists empty.
  virtual std::shared_ptr<IRecordedClip> CreateRecordedClip() const = 0;
};

using AppCoreSeam = SeamRegistry<IAppCore>;

// The installed core's settings, or the settings' created values when no core is installed.
const IAppSettings& CurrentAppSettings();

}  // namespace appweave
