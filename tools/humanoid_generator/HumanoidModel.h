// The generator's humanoid as a model scene: the 55-bone humanoid of the avatar tests (the
// same names, hierarchy and T-pose, built from the test fixture's data), skinned and animated for
// one second, in the engine's frame (facing +z, left hand at -x, metres):
//
//   Body       skinned mesh over bones 1-54 (two sub-meshes: upper and lower body), root bone Hips
//   Armature   bone 0, with bones 1-54 below it in the standard hierarchy
//   HeadMesh   skinned mesh over Neck1 and Head
//
// (With the detailed option the boxes are rounded and finely divided; see HumanoidOptions.)
//
// Each bone carries a small box of vertices weighted to it and to its parent. The animation (30
// keys a second) swings the arms and the spine and bobs the hips.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/render/ModelScene.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::synth {

struct HumanoidOptions {
  std::string name = "Humanoid";
  test_support::BoneNameStyle style = test_support::BoneNameStyle::Reference;
  // Bones 1-54 named "n<index>" instead: a model whose names mean nothing.
  bool meaninglessNames = false;
  float animationSeconds = 1.0f;
  float keysPerSecond = 30.0f;
  // Each bone's box becomes a rounded box of 6 × 5 quads a face, a little larger (about 20,000
  // triangles in all): a figure heavy enough to time drawing with. Weights, bones and animation
  // are the same.
  bool detailed = false;
};

struct HumanoidModel {
  engine::ModelScene scene;
  // Per skeleton bone (0-54), its node in scene.nodes.
  std::array<int32_t, 55> nodeOfBone{};
};

HumanoidModel BuildHumanoidModel(const HumanoidOptions& options = {});

// The bone's local rotation in the animation at time t (seconds); identity for bones the
// animation leaves alone.
engine::Quaternion AnimatedRotation(int32_t skeletonBone, float t);
// The hips' local position at time t.
engine::Vector3 AnimatedHipsPosition(float t);

}  // namespace appweave::synth
