// The studio controller's reference character: the built-in clip's character beside the user's,
// its trunk passes paired with the editor's secondary copy, fitted to the editor's scale pair.
#include <algorithm>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/ChainPassSet.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "app/ui/studio/StudioController.h"

namespace appweave {
namespace {

// The spine bones the scale X stretches and the neck and head bones the scale Y stretches.
constexpr std::int32_t kSpineFirst = SkeletonDefinition::Spine;
// The first and last bones of both ranges are inclusive. FitReferenceCharacters walks them by
// index, so the skeleton definition must keep the bones between the two ends contiguous, and the
// ranges must not overlap or a bone would be scaled by both factors.
constexpr std::int32_t kSpineLast = SkeletonDefinition::Spine3;
constexpr std::int32_t kHeadFirst = SkeletonDefinition::Neck;
constexpr std::int32_t kHeadLast = SkeletonDefinition::Head;
// The middle finger's second and third bones of each hand.
constexpr std::int32_t kLeftMiddle2 = SkeletonDefinition::LeftHandMiddle2;
constexpr std::int32_t kLeftMiddle3 = SkeletonDefinition::LeftHandMiddle3;
constexpr std::int32_t kRightMiddle2 = SkeletonDefinition::RightHandMiddle2;
constexpr std::int32_t kRightMiddle3 = SkeletonDefinition::RightHandMiddle3;

}  // namespace

// Builds the pass from a captured pose, or returns null when the trunk chain or either hand is
// incomplete. The hands are not part of the captured chain but are required all the same, because
// the sideways direction is taken from them.
std::shared_ptr<ChainPassShape> StudioController::MakeTrunkChainPass(
    std::span<const engine::Ref<engine::Transform>> bones, const engine::Transform& root) {
  const bool complete = std::all_of(kTrunkChain.begin(), kTrunkChain.end(), [bones](std::int32_t b) { return HasBone(bones, b); });
  if (!complete || !HasBone(bones, kLeftHandBone) || !HasBone(bones, kRightHandBone)) return nullptr;
  const auto [positions, rotations] = MainStudioPanel::CapturePose(kTrunkChain, bones, root);
  // Right hand minus left hand, turned from world space into the root's space so that the
  // character's facing does not affect it. With an unrotated root and hands at x = -0.6 and x =
  // 0.6, level with each other, this gives (1.2, 0, 0).
  const engine::Vector3 across = root.InverseTransformDirection(bones[static_cast<std::size_t>(kRightHandBone)]->position() -
                                                                bones[static_cast<std::size_t>(kLeftHandBone)]->position());
  return std::make_shared<ChainPassShape>(ChainPassSet::Build(positions, rotations, kTrunkAnchor, across));
}

// Captures referenceObjectA in its present pose and returns a new shape on every call, so two
// calls give equal but independent passes. Callers must handle null, which stands for a missing
// object, root or bone.
std::shared_ptr<ChainPassShape> StudioController::MakeTrunkChainPass() const {
  if (referenceObjectA == nullptr) return nullptr;
  const std::vector<engine::Ref<engine::Transform>> bones = referenceObjectA->BoneTransforms();
  const engine::Ref<engine::Transform> root = referenceObjectA->RootParent();
  return root != nullptr ? MakeTrunkChainPass(bones, *root) : nullptr;
}

// Does nothing once the character is built. An early return leaves referenceSubject untouched, so
// a failed attempt can be repeated the next time the shape step is entered.
void StudioController::BuildPreviewCharacter() {
  if (PreviewCharacterBuilt() || !buildPreviewParts || !buildPreviewParts()) return;
  // Two separate shapes of the same pose are needed: FollowPlayback keeps writing rotations into
  // the trail's chain, and a shared shape would make the editor's subject move with the clip.
  const std::shared_ptr<ChainPassShape> subject = MakeTrunkChainPass();
  const std::shared_ptr<ChainPassShape> trail = MakeTrunkChainPass();
  if (subject == nullptr || trail == nullptr) return;
  referenceSubjectValue = {subject, configEditor->SecondaryProfile()};
  referenceTrailSubjectValue = {trail, configEditor->SecondaryProfile()};
  // Points at this controller's own member, so later changes must assign into
  // referenceSubjectValue rather than replace the pointer's target. It has to be set before
  // FitReferenceCharacters, which returns at once while it is null.
  referenceSubject = &referenceSubjectValue;
  referenceTrailSubject = true;
  // The editor's secondary subject is the reference's trunk from now on.
  HandSubjectsToEditor();
  FitReferenceCharacters();
}

// Applies the editor's two scales to the rig's offsets, gives both reference objects the result,
// and then rebuilds whatever was measured from the old proportions.
void StudioController::FitReferenceCharacters() {
  if (referenceObjectA == nullptr || referenceObjectB == nullptr || referenceSubject == nullptr) return;
  // Works on a copy so that each fit starts from the unscaled rig. Scaling the stored points in
  // place would compound: two fits at 1.1 would give 1.21.
  std::vector<engine::Vector3> points = referenceRigPoints;
  const auto scale = [&points](std::int32_t first, std::int32_t last, float factor) {
    // The size check lets a short or empty point list pass through without being indexed beyond
    // its end.
    for (std::int32_t b = first; b <= last && static_cast<std::size_t>(b) < points.size(); ++b) {
      points[static_cast<std::size_t>(b)] *= factor;
    }
  };
  scale(kSpineFirst, kSpineLast, configEditor->ScaleX());
  scale(kHeadFirst, kHeadLast, configEditor->ScaleY());
  // A point list that does not cover an object's bones (no rig description) leaves its offsets.
  for (SceneCharacterObject* object : {referenceObjectA, referenceObjectB}) {
    if (points.size() >= object->BoneTransforms().size()) object->ApplyBoneOffsets(points);
  }
  // The passes capture the current pose, so they must be rebuilt after the new offsets are
  // applied; built earlier, they would still hold the previous proportions.
  referencePassA = MakeTrunkChainPass();
  referencePassB = MakeTrunkChainPass();
  referenceChainSubjectA = {referencePassA, configEditor->SecondaryProfile()};
  referenceChainSubjectB = {referencePassB, configEditor->SecondaryProfile()};
  // Compares the subject's pair with that of the freshly fitted character. BuildPreviewCharacter
  // captures the subject before it calls this method, so the text there sets the unfitted trunk
  // against the fitted one.
  if (configPanel != nullptr && referencePassA != nullptr && referenceSubject->shape != nullptr) {
    configPanel->SetMeasureText(referenceSubject->shape->Pair(), referencePassA->Pair());
  }
  RefreshOverlays();
}

void StudioController::RebuildReferenceIk() {
  if (rebuildReferenceIk) rebuildReferenceIk(configEditor->Offset());
}

std::vector<BendIndicator> StudioController::MakeHandReferencePoints(std::span<const engine::Ref<engine::Transform>> bones,
                                                                     const engine::Transform& root) const {
  std::vector<BendIndicator> out;
  MakeHandReferencePoints(bones, root, out);
  return out;
}

// Fills the caller's list so its capacity can be reused between calls. The result is all or
// nothing: two records, left hand first, or an empty list.
void StudioController::MakeHandReferencePoints(std::span<const engine::Ref<engine::Transform>> bones,
                                               const engine::Transform& root, std::vector<BendIndicator>& out) const {
  out.clear();
  const std::int32_t records[2][3] = {{kLeftHandBone, kLeftMiddle2, kLeftMiddle3},
                                      {kRightHandBone, kRightMiddle2, kRightMiddle3}};
  for (int side = 0; side < 2; ++side) {
    const auto& chain = handChains[static_cast<std::size_t>(side)];
    // Both the three recorded bones and the whole hand chain must exist, since the chain is what
    // the length is measured along.
    const bool present = std::all_of(std::begin(records[side]), std::end(records[side]), [bones](std::int32_t b) { return HasBone(bones, b); }) &&
                         std::all_of(chain.begin(), chain.end(), [bones](std::int32_t b) { return HasBone(bones, b); });
    if (!present) {
      // Drops the left record already added when it is the right side that lacks a bone, so
      // callers never see a single hand.
      out.clear();
      return;
    }
    BendIndicator r;
    r.a = records[side][0];
    r.b = records[side][1];
    r.c = records[side][2];
    r.length = MainStudioPanel::ChainLength(chain, root, bones);
    out.push_back(r);
  }
}

}  // namespace appweave
