#pragma once
// Reads a VRM avatar (a self-contained binary glTF with a humanoid description) into a
// ModelScene and its humanoid map: which node stands for which of the engine's humanoid bones.
// Both generations of the format are read. Version 1 ("VRMC_vrm") faces +z like plain glTF; its
// thumb bones are named metacarpal, proximal and distal, which are the engine's thumb proximal,
// intermediate and distal. Version 0 ("VRM") faces -z, so its frame differs from the engine's
// by a mirror of z, and names the thumbs like the engine.
//
// Runs on any thread and touches no engine object. A file that is not a readable binary glTF, or
// carries neither description, throws ArgumentException; humanoid entries that name no node of
// the scene or an unknown bone are skipped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/animation/HumanBodyBones.h"
#include "platform/engine/render/ModelScene.h"

namespace engine {

struct VrmHumanBone {
  HumanBodyBones bone;
  int32_t node;  // index in VrmModel::scene.nodes
};

struct VrmModel {
  ModelScene scene;
  int version = 0;                     // 0 or 1
  std::vector<VrmHumanBone> humanBones;  // in the file's order
};

class VrmReader {
 public:
  VrmReader() = delete;

  // name: the model's root name (callers pass the file name without extension).
  static VrmModel Read(std::span<const uint8_t> bytes, const std::string& name);
  static VrmModel ReadFile(const std::string& path, const std::string& name);
  // The engine's bone for a humanoid bone name of the given version ("leftUpperArm"); none for
  // a name the engine has no bone for.
  static std::optional<HumanBodyBones> BoneOfName(std::string_view name, int version);
};

}  // namespace engine
