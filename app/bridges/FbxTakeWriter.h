// `FbxTakeWriter`: writes one prepared take (bone hierarchy with rest pose, per frame each bone's
// local position and rotation) as an FBX file: one skeleton node per bone (bone 0 the root, the
// others limb nodes), one animation stack and layer at 60 frames per second spanning the take,
// rotation curves on every bone, translation curves on the translated bones, optional scale keys
// on the root. Euler angles are kept continuous from frame to frame, and a frame is keyed unless
// readers interpolating between the keys around it reproduce it within the two thresholds of the
// export settings (FbxBoneKeys.h; first and last frames always keyed).
//
// Positions and rotations arrive in the engine's left-handed frame and are mirrored across the
// YZ plane for the file. Main thread (the export routine); no state between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/fbx/FbxExportScene.h"

namespace appweave {

// What one FBX write needs; the frame arrays are the caller's and are only read.
struct FbxTakeData {
  std::string path;
  // Bones that get translation curves; position k is the bone's slot in translationFactors.
  std::vector<std::int32_t> translatedBones;
  // Parent per bone, -1 for none; every parent index is smaller than its bone's (bone 0 is the
  // root whatever its entry says).
  std::vector<std::int32_t> parents;
  // Per frame, per bone: local position (scene units before unitScale) and rotation.
  std::span<const std::vector<engine::Vector3>> positions;
  std::span<const std::vector<engine::Quaternion>> rotations;
  std::vector<std::string> boneNames;  // its size is the bone count
  float unitScale = 1.0f;              // multiplies rest offsets and translation keys
  float rootScaleValue = 1.0f;         // value of the root's scale keys
  std::vector<engine::Vector3> restOffsets;
  std::vector<engine::Quaternion> restRotations;
  std::vector<float> boneScales;  // uniform scale per bone
  bool keyRootScale = false;      // scale curves on bone 0, keyed at frame 0
  std::vector<float> translationFactors;  // per translation slot
  bool centimetres = false;               // the file's unit: cm when set, else m
  // RotationKeyThreshold (degrees) and PositionKeyThreshold (scene units) are read.
  SettingsDataSubsection request;
};

namespace FbxTakeWriter {

// Builds and writes the file (through a temporary sibling renamed on success). Throws
// InvalidDataError / IndexError for inconsistent input (before anything is written) and IoError
// when the file cannot be opened or written.
void Write(const FbxTakeData& data);
// The scene Write exports (nodes, stack, layer, thinned and unrolled curves), for inspection.
// Throws as Write does for inconsistent input.
std::unique_ptr<engine::fbxout::FbxScene> BuildScene(const FbxTakeData& data, engine::fbxout::FbxManager& manager);
// Euler degrees (X, Y, Z order) of q that stay closest to previous: the decomposition or its
// equivalent triple, each component moved by whole turns towards previous; at gimbal lock
// (|pitch| within 1e-8 of 90 degrees) the previous Z is kept.
engine::Vector3 ContinuousEuler(engine::Quaternion q, engine::Vector3 previous);

}  // namespace FbxTakeWriter
}  // namespace appweave
