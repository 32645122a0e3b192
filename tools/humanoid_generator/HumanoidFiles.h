// The generator's files of the humanoid (HumanoidModel.h), each in the engine's frame once read:
//   glTF (text, buffers embedded) and GLB;
//   VRM 0.x (faces -z, humanoid description "VRM") and VRM 1.0 ("VRMC_vrm"), and a VRM 1.0 whose
//   bones have meaningless names ("n17"), so only its humanoid description tells the bones;
//   FBX through assimp's exporter: the GLB read back by assimp, in centimetres (UnitScaleFactor 1),
//   written as text FBX with the armature marked as a null node. assimp 5.2 cannot read back the
//   binary FBX its exporter writes (its tokenizer rejects the block offsets), and its exporter
//   takes key times as seconds whatever the ticks per second, so keys are handed over in
//   seconds; read back, the skeleton, the weights and all keys come through;
//   an avatar package whose bundle's prefab carries a light, a collider, an animator, a rigid body
//   and other components the package loader strips;
//   an LMC1 clip of the animation (30 frames of 1/30 s).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/avatar/AvatarPackageWriter.h"
#include "app/avatar/LoopingMotionClip.h"
#include "tools/humanoid_generator/HumanoidModel.h"

namespace appweave::synth {

struct GeneratedFiles {
  std::string gltf, glb, vrm0, vrm1, vrmAnonymous, fbx, package, clip;
};

// The asset name of the package's prefab as the index lists it (mixed case).
inline constexpr const char* kPackageAssetName = "Assets/Humanoid/Avatar.prefab";

std::vector<uint8_t> HumanoidGltf(const HumanoidModel& model, bool binary);
// version 0 or 1.
std::vector<uint8_t> HumanoidVrm(const HumanoidModel& model, int version);
// Writes the FBX at fbxPath from the GLB at glbPath; throws std::runtime_error on failure.
void WriteHumanoidFbx(const std::string& glbPath, const std::string& fbxPath);
AvatarPackageContents HumanoidPackage(const HumanoidModel& model);
LoopingMotionClip HumanoidClip(const HumanoidModel& model);

// The avatar file (TQAV) of the humanoid: the model built, its rest pose captured and its meshes
// extracted as the application core does when it converts a character.
std::vector<uint8_t> HumanoidAvatarFile(const HumanoidModel& model);

// Seed corpora for the avatar readers' fuzz entry points, one folder each below dir:
// fuzz_avatar_file, fuzz_lmc1_clip, fuzz_avatar_package and fuzz_model_import (whose inputs start
// with the byte that selects the reader).
void WriteFuzzSeeds(const std::string& dir);

// Writes every file into dir (created when missing) as humanoid.gltf, humanoid.glb,
// humanoid_vrm0.vrm, humanoid_vrm1.vrm, humanoid_anonymous.vrm, humanoid.fbx, humanoid.tqpk and
// humanoid.lmc1; returns their paths. Throws on any failure.
GeneratedFiles WriteAll(const std::string& dir);

}  // namespace appweave::synth
