#include "app/viewport/render/PoseOverlayDrawer.h"

#include <stdexcept>
#include <string>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/AppState.h"
#include "app/foundation/CommonExtensionsMirror.h"
#include "app/viewport/render/SkeletonOverlayDrawing.h"
#include "platform/engine/core/InputStamp.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave {

namespace {

static_assert(SkeletonDefinition::Body25.size() == PoseOverlayDrawer::kBoneCount);

// The overlay position of skeleton bone s, or -1 when it is not an overlay bone.
std::int32_t OverlayPositionOf(std::int32_t bone) {
  for (std::int32_t i = 0; i < PoseOverlayDrawer::kBoneCount; ++i) {
    if (SkeletonDefinition::Body25[static_cast<size_t>(i)] == bone) return i;
  }
  return -1;
}

// The nearest ancestor of skeleton bone `bone` that is an overlay bone, as an overlay position;
// -1 at the root. A parent list that leaves its range or runs in a circle ends the walk at -1.
std::int32_t OverlayParentOf(std::int32_t bone, std::span<const std::int32_t> parents) {
  std::int32_t current = bone;
  for (size_t steps = 0; steps <= parents.size(); ++steps) {
    if (current < 0 || static_cast<size_t>(current) >= parents.size()) return -1;
    current = parents[static_cast<size_t>(current)];
    const std::int32_t position = OverlayPositionOf(current);
    if (position >= 0) return position;
  }
  return -1;
}

}  // namespace

PoseOverlayDrawer::PoseOverlayDrawer() { Parents.fill(-1); }

void PoseOverlayDrawer::Start() {
  Material = engine::Material::CreateCopy(*Material);
  Material->SetTexture(SkeletonOverlayDrawing::MaskTextureId(), engine::Texture2D::blackTexture());
  Material->SetTexture(SkeletonOverlayDrawing::GlobalTextureId(), engine::Texture2D::blackTexture());
}

void PoseOverlayDrawer::LoadFrame(std::span<const float> data, const SkeletonBinding& binding) {
  // Checked once, before anything is written: a short frame leaves the last one in place.
  if (data.size() < kFrameFloats) {
    throw std::out_of_range("PoseOverlayDrawer.LoadFrame: " + std::to_string(data.size()) +
                            " floats are fewer than the " + std::to_string(kFrameFloats) + " a frame holds");
  }
  constexpr size_t n = kBoneCount;
  for (size_t i = 0; i < n; ++i) {
    LocalPositions[i] = CommonExtensions::MirrorX(engine::Vector3(data[3 * i], data[3 * i + 1], data[3 * i + 2]));
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t k = 3 * n + 6 * i;
    const engine::Vector3 a = engine::Vector3(data[k], data[k + 2], data[k + 4]).normalized();
    const engine::Vector3 b = engine::Vector3(data[k + 1], data[k + 3], data[k + 5]).normalized();
    const engine::Vector3 c = engine::Vector3::Cross(a, b).normalized();
    // A degenerate axis gives the engine's default look rotation (the identity), without its log.
    const engine::Quaternion look =
        c == engine::Vector3::zero ? engine::Quaternion::identity : engine::Quaternion::LookRotation(c, b);
    LocalRotations[i] = CommonExtensions::MirrorXRotation(look);
  }
  Root = !binding.Bones.empty() && binding.Bones.front() ? binding.Bones.front()->parent() : engine::Ref<engine::Transform>();
  for (size_t i = 0; i < n; ++i) Parents[i] = OverlayParentOf(SkeletonDefinition::Body25[i], binding.Parents);
}

bool PoseOverlayDrawer::RenderObjectStamp(std::uint64_t& stamp) const {
  engine::InputStamp s;
  s.Add(AppState::ShowRawPose).Add(static_cast<const void*>(Root.get()));
  s.Add(static_cast<const void*>(Material.get())).Add(static_cast<const void*>(Mesh.get()));
  s.Add(BoneColor).Add(JointColor).Add(JointSize).Add(BoneWidth);
  // The frame only matters while it is drawn.
  if (AppState::ShowRawPose && Root) {
    for (size_t i = 0; i < static_cast<size_t>(kBoneCount); ++i) {
      const engine::Vector3& p = LocalPositions[i];
      const engine::Quaternion& q = LocalRotations[i];
      s.Add(p.x).Add(p.y).Add(p.z).Add(q.x).Add(q.y).Add(q.z).Add(q.w).Add(Parents[i]);
    }
  }
  stamp = s.value();
  return true;
}

void PoseOverlayDrawer::Draw() {
  if (!AppState::ShowRawPose || !Root) return;
  // Forward kinematics in list order: a bone's overlay parent always comes before it.
  for (size_t i = 0; i < static_cast<size_t>(kBoneCount); ++i) {
    const std::int32_t parent = Parents[i];
    if (parent < 0) {
      WorldPositions[i] = Root->TransformPoint(LocalPositions[i]);
      WorldRotations[i] = Root->rotation() * LocalRotations[i];
    } else {
      const auto p = static_cast<size_t>(parent);
      WorldPositions[i] = WorldPositions[p] + WorldRotations[p] * LocalPositions[i];
      WorldRotations[i] = WorldRotations[p] * LocalRotations[i];
    }
  }
  engine::Material& material = *Material;
  const engine::Mesh& mesh = *Mesh;
  for (size_t i = 0; i < static_cast<size_t>(kBoneCount); ++i) {
    if (Parents[i] >= 0) {
      SkeletonOverlayDrawing::DrawBone(material, mesh, WorldPositions[static_cast<size_t>(Parents[i])], WorldPositions[i],
                                       BoneWidth, BoneColor);
    }
    SkeletonOverlayDrawing::DrawJoint(material, mesh, WorldPositions[i], WorldRotations[i], JointSize, JointColor);
  }
}

}  // namespace appweave
