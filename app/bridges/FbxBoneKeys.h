// Which frames of one bone the FBX writer keys. A reader fills the frames between two keys by
// interpolating: most evaluate every curve (one Euler angle, one translation axis) linearly; some
// (Blender among them) sample all of a bone's curves at each of its key times and blend the
// rotations between those samples as quaternions. A frame goes without a key only when both
// readings put the bone within the export's thresholds of the frame: its rotation within the
// rotation threshold (the Euler channels' errors summed, which bounds the angle, and the
// normalised quaternion blend), its position within the position threshold. The first and last
// frames are always keyed. A bone's rotation and translation curves share their key frames, so a
// reader sampling at the union of a bone's key times meets the same interpolation as checked.
//
// The search extends each stretch without keys by doubling its length while it fits, then
// narrows down between the last fitting and the first failing length; checking a stretch costs
// its length, so a bone of n frames costs about n log n checks of a frame even when it never
// moves. Any thread; no state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// One bone's values per frame (all lists of the same length; positions empty for a bone without
// translation curves).
struct FbxBoneTrack {
  std::vector<engine::Vector3> euler;        // the Euler degrees its rotation curves hold
  std::vector<engine::Quaternion> rotations;  // the rotations those angles describe
  std::vector<engine::Vector3> positions;     // before any unit scaling (the threshold's units)
};

namespace FbxBoneKeys {

// The frames to key, ascending: 0, the last frame and every frame the thresholds need (errors
// strictly below a threshold pass, so a threshold of 0 keys every frame).
std::vector<std::uint32_t> Select(const FbxBoneTrack& track, float rotationThresholdDegrees, float positionThreshold);

}  // namespace FbxBoneKeys
}  // namespace appweave
