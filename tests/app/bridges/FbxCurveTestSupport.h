// Reads an exported FBX file's animation curves straight from its bytes, as a reader that keeps
// the curves does, and evaluates them the two ways readers interpolate between keys: every curve
// linearly (each Euler angle and translation axis on its own), or, as Blender's importer does,
// sampling a bone's curves at each of its key times and blending the rotations between those
// samples as normalised quaternions. Values come back in the engine's left-handed frame (the
// file's x mirrored back), in the file's units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

struct FbxCurve {
  std::vector<std::int64_t> times;  // ticks
  std::vector<float> values;
  std::vector<std::int64_t> keyFlags;  // KeyAttrFlags: interpolation and tangent bits
};

struct FbxModelCurves {
  std::string name;
  std::int64_t id = 0;
  std::int64_t parentId = 0;  // 0: below the scene's root
  std::array<double, 3> translation{};  // the static Lcl properties
  std::array<double, 3> rotation{};
  // X, Y, Z curves of the animated properties; empty where the file has none.
  std::array<std::optional<FbxCurve>, 3> translationCurves;
  std::array<std::optional<FbxCurve>, 3> rotationCurves;
};

struct FbxCurveFile {
  std::string error;  // empty when the file was read
  std::vector<FbxModelCurves> models;  // in file order (parents first)
};

// Reads a binary FBX 7.x file with uncompressed arrays (what the take export writes).
FbxCurveFile ReadFbxCurves(const std::string& path);

// A bone's local transform at one frame (60 frames per second), engine frame, file units.
struct LocalPose {
  engine::Vector3 position;
  engine::Quaternion rotation;
};
// Every curve evaluated linearly at the frame's time (held before the first and after the last key).
LocalPose EvaluateLinearCurves(const FbxModelCurves& model, std::int32_t frame);
// The bone sampled at each of its key times (all curves linear there), positions blended
// linearly and rotations as normalised quaternions between those samples: one per frame of
// frameCount frames.
std::vector<LocalPose> EvaluateAsBlender(const FbxModelCurves& model, std::int32_t frameCount);

}  // namespace appweave::test_support
