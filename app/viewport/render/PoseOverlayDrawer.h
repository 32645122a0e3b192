// `PoseOverlayDrawer`: shows the raw, unsolved body pose the tracking service sends with a tracked
// object, over the 3D view, for comparison with the avatar. `LoadFrame` decodes a packed frame
// (the first 225 floats of the object's raw motion) into local positions and rotations of the 25
// overlay bones, hung under the parent of the character's root bone; while AppState::ShowRawPose
// is set, every camera render then rebuilds the bones' world poses and draws a joint mesh at every
// bone and a bone mesh from every bone to its overlay parent.
//
// Packed frame (N = 25 bones, little-endian float32, right-handed): floats 3i .. 3i + 2 the
// position of bone i; floats 3N + 6i .. 3N + 6i + 5 its rotation as the first two columns of its
// rotation matrix stored row by row (c0.x, c1.x, c0.y, c1.y, c0.z, c1.z); floats after 9N - 1 are
// ignored. Positions enter the engine's left-handed space with x negated, rotations with y and z
// negated. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/core/StudioViewObjects.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"

namespace appweave {

class PoseOverlayDrawer : public IPoseOverlayDrawer {
 public:
  // The overlay bones: the skeleton's body bones (root, hips to head, arms, legs; no fingers).
  static constexpr std::int32_t kBoneCount = 25;
  // Floats a packed frame must hold.
  static constexpr std::size_t kFrameFloats = 9 * kBoneCount;

  PoseOverlayDrawer();
  PoseOverlayDrawer(const PoseOverlayDrawer&) = delete;
  PoseOverlayDrawer& operator=(const PoseOverlayDrawer&) = delete;

  // Replaced by its own copy at start-up; required.
  engine::Ref<engine::Material> Material;
  // Drawn for every joint and bone; required.
  engine::Ref<engine::Mesh> Mesh;
  engine::Color BoneColor{1.0f, 0.0f, 1.0f, 1.0f};
  engine::Color JointColor{0.0f, 1.0f, 0.0f, 1.0f};
  float JointSize = 0.02f;   // metres (at least 0.0001 is drawn)
  float BoneWidth = 0.004f;  // metres (at least 0.0001 is drawn)
  // Per bone: offset from its overlay parent in the parent's frame (the root's in Root's space),
  // and rotation relative to the parent.
  std::array<engine::Vector3, kBoneCount> LocalPositions{};
  std::array<engine::Quaternion, kBoneCount> LocalRotations{};
  // Rebuilt by every draw.
  std::array<engine::Vector3, kBoneCount> WorldPositions{};
  std::array<engine::Quaternion, kBoneCount> WorldRotations{};
  // The parent of the character's root bone; missing until a frame was loaded against a binding.
  engine::Ref<engine::Transform> Root;
  // Per overlay bone, the overlay position of its nearest ancestor that is an overlay bone (-1).
  std::array<std::int32_t, kBoneCount> Parents{};

  // Decodes one packed frame against binding. A frame of fewer than kFrameFloats values throws
  // std::out_of_range before anything changes. Drawing is left to the render callback.
  void LoadFrame(std::span<const float> values, const SkeletonBinding& binding) override;
  // Forward kinematics from Root, then the bones and joints (only while AppState::ShowRawPose is
  // set and Root exists).
  void Draw();

 protected:
  void Start() override;
  void OnRenderObject() override { Draw(); }
  // What Draw reads beyond the scene (Root's transform): the switch, the loaded frame, the sizes,
  // colours, mesh and material.
  bool RenderObjectStamp(std::uint64_t& stamp) const override;
};

}  // namespace appweave
