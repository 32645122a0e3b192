// Shared helpers of the take export tests: a scratch folder, the fixture humanoid's skeleton with
// a synthetic walk as export source, and readers of the exported files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bridges/TakeExportSource.h"
#include "app/core/RecordedClip.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

class ExportFolder {
 public:
  ExportFolder();
  ~ExportFolder();
  ExportFolder(const ExportFolder&) = delete;
  ExportFolder& operator=(const ExportFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Names of every file in the folder (to see that nothing else was left behind).
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

// The 55-bone skeleton (standard parents and names, T-pose rest offsets, identity rest rotations,
// unit scales) with `frames` frames of a walk at 60 fps: the entity root still, the hips moving
// and every body and finger joint turning.
TakeExportSource WalkSource(std::int32_t frames);
// The walk as the tracking service delivers it: each pose arrives three times (held frames, then
// a jump to the next pose), while the hips turn slowly and steadily about the vertical (0.1
// degrees per frame, a change on every frame).
TakeExportSource TrackedWalkSource(std::int32_t frames);
// World position and rotation of every bone at one frame of a source's clip.
std::vector<std::pair<engine::Vector3, engine::Quaternion>> WorldPoses(const TakeExportSource& source, std::size_t frame);
// A source over explicit frames (all bones of every frame given).
TakeExportSource SourceOf(std::vector<std::int32_t> parents, std::vector<engine::Vector3> restOffsets,
                          std::vector<std::vector<engine::Vector3>> positions,
                          std::vector<std::vector<engine::Quaternion>> rotations);
// The clip of a source, for reading the recorded frames.
const RecordedClip& ClipOf(const TakeExportSource& source);

// An FBX file as assimp reads it, in the file's own right-handed frame and units.
struct FbxReadBack {
  std::string error;  // empty when the file was read
  double unitScaleFactor = 0.0;  // centimetres per unit
  double ticksPerSecond = 0.0;
  double durationTicks = 0.0;
  std::vector<std::string> nodeNames;  // pre-order
  struct Track {
    std::vector<double> times;  // ticks
    std::vector<engine::Quaternion> rotations;
    std::vector<double> positionTimes;
    std::vector<engine::Vector3> positions;
  };
  std::map<std::string, Track> tracks;  // by node name
};
FbxReadBack ReadFbx(const std::string& path);
// A track's rotation at a frame: its keys blended as normalised quaternions, as readers fill the
// frames between keys (held before the first key and after the last).
engine::Quaternion RotationAt(const FbxReadBack::Track& track, double frame);

// Angle between two rotations, degrees.
float AngleBetween(engine::Quaternion a, engine::Quaternion b);
// The same in double precision, for hundredths of a degree (a float acos near 1 steps by 0.04).
double AngleDegrees(engine::Quaternion a, engine::Quaternion b);
// The BVH file's "Frames:" count, or -1.
std::int32_t BvhFrameCount(const std::string& path);
std::string ReadText(const std::string& path);

}  // namespace appweave::test_support
