// The studio controller's per-frame work while a clip plays: the limb trails of the main avatar
// and the preview's figure, and the reference trunk's chain pass. Nothing here allocates once the
// lists have grown to their size.
#include <algorithm>

#include "app/ik/ChainPassSet.h"
#include "app/ik/IkStageKinematics.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioController.h"
#include "platform/engine/core/Transform.h"

namespace appweave {
namespace {

using Trails = std::vector<std::vector<engine::Vector3>>;

void Record(Trails& trails, std::span<const engine::Vector3> points) {
  if (trails.size() < points.size()) trails.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) MainStudioPanel::AddTrailPoint(trails[i], points[i]);
}

// The trails of two or more points, copied into lines (whose lists keep their capacity).
void Drawable(const Trails& trails, Trails& lines) {
  std::size_t n = 0;
  for (const auto& trail : trails) {
    if (trail.size() < 2) continue;
    if (lines.size() <= n) lines.emplace_back();
    lines[n++].assign(trail.begin(), trail.end());
  }
  lines.resize(n);
}

}  // namespace

void StudioController::RecordTrails(std::span<const engine::Vector3> mainPoints,
                                    std::span<const engine::Vector3> referencePoints) {
  Record(mainTrails, mainPoints);
  Record(referenceTrails, referencePoints);
}

void StudioController::DrawTrails() {
  Drawable(mainTrails, mainTrailLines_);
  Drawable(referenceTrails, referenceTrailLines_);
  if (drawTrailLines) drawTrailLines(mainTrailLines_, referenceTrailLines_);
}

void StudioController::ResetTrails() {
  for (auto& trail : mainTrails) trail.clear();
  for (auto& trail : referenceTrails) trail.clear();
  if (userChainSubjectB) DrawTrails();
}

void StudioController::LimbTuplePoints(const OverlayCharacter& character, std::vector<engine::Vector3>& points) const {
  points.clear();
  const engine::Transform* root = character.root ? character.root() : nullptr;
  if (root == nullptr || !character.bones) return;
  const std::span<const engine::Ref<engine::Transform>> bones = character.bones();
  // A tuple whose bone the figure lacks has no trail (the figure's bones stay the same from frame
  // to frame, so every trail keeps following its own bone).
  for (const BendIndicator& tuple : guide.limbTuples) {
    if (HasBone(bones, tuple.a)) points.push_back(MainStudioPanel::RootLocalPosition(tuple.a, *root, bones));
  }
}

void StudioController::FollowPlayback() {
  if (auto* trail = dynamic_cast<ChainPassShape*>(referenceTrailSubjectValue.shape.get());
      trail != nullptr && referenceCharacter.bones && referenceCharacter.root) {
    if (const engine::Transform* root = referenceCharacter.root()) {
      ApplyTrunkRotations(trail->Chain(), referenceCharacter.bones(), *root);
    }
  }
  LimbTuplePoints(mainCharacter, mainTrailPoints_);
  LimbTuplePoints(previewCharacter, referenceTrailPoints_);
  RecordTrails(mainTrailPoints_, referenceTrailPoints_);
  DrawTrails();
}

void StudioController::ApplyTrunkRotations(ChainPassData& pass,
                                           std::span<const engine::Ref<engine::Transform>> referenceBones,
                                           const engine::Transform& referenceTransform) {
  for (const std::int32_t bone : kTrunkChain) {
    if (static_cast<std::size_t>(bone) >= referenceBones.size() || !referenceBones[static_cast<std::size_t>(bone)]) {
      return;
    }
  }
  MainStudioPanel::CapturePoseInto(kTrunkChain, referenceBones, referenceTransform, trunkPoints_, trunkRotations_);
  ChainPassSet::ApplyRotations(pass, trunkPoints_, trunkRotations_);
}

}  // namespace appweave
