// The studio controller's guide overlays: which of them show, what each draws, and the road of an
// editor change into the preview solver.
#include <tuple>
#include <utility>

#include "app/ik/ChainPassSet.h"
#include "app/ik/ProfilePresets.h"
#include "app/ik/TorsoHeadVolume.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/GuideOverlayLines.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "app/ui/studio/StudioController.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

// The step in which the body shape is edited.
constexpr std::int32_t kShapeStep = 2;

using V = OverlayVisibility;

}  // namespace

// Each flag set here contains the shape step test, so all of them are false in other steps. Within
// the step, the selector decides between the comparison figures (off) and the user's own chains
// (on).
OverlayVisibility StudioController::OverlaysFor(std::int32_t mode, ConfigEditorModel& editor, bool userChainSubjectA,
                                                bool referenceTrailSubject, bool avatarToggleOn) {
  const bool m2 = mode == kShapeStep;
  const bool comparison = m2 && !editor.SelectorOn();
  // This option adds the second view: with a primary subject, the selector on and the option off,
  // userChainA is true and userChainB false.
  const bool q = editor.SelectorOption2();
  const bool local = editor.LocalFlag();
  // b asks the editor for its primary subject, while a below goes by the controller's own flag.
  // They are separate inputs and drive different overlays.
  const bool b = m2 && !comparison && editor.HasPrimarySubject();
  const bool a = m2 && !comparison && userChainSubjectA;
  const bool rows = m2 && editor.SubjectRowsVisible();
  const bool optB = m2 && editor.OptionBRowsVisible();
  const bool optC = m2 && editor.OptionCRowsVisible();
  const bool extra = m2 && editor.ExtraRowsVisible();
  // The same condition as in ReferenceTrailShown, which decides whether the trail's lines are
  // drawn at all. Changing one without the other would show an overlay with no fresh lines.
  const bool h = q && m2 && !comparison && referenceTrailSubject && avatarToggleOn;

  OverlayVisibility v;
  v.userChainA = b;
  v.userChainB = b && q;
  v.userBendsA = rows;
  v.userBendsB = rows && q;
  v.pairSegmentsMain = optB;
  v.pairSegmentsPreview = optB && q;
  v.pairMidpointsMain = optC;
  v.pairMidpointsPreview = optC && q;
  v.limbRaysMain = extra;
  v.limbRaysPreview = extra && q;
  // The trail in the main view needs the avatar toggle as well; the chain in the preview does not.
  v.mainTrail = a && editor.SelectorOption1() && avatarToggleOn;
  v.userChainPreview = a && editor.SelectorOption1();
  v.referenceTrail = b && h;
  v.referenceTrailBends = rows && h;
  v.comparisonA = comparison;
  v.comparisonB = q && comparison;
  v.comparisonBendsA = comparison;
  v.comparisonBendsB = q && comparison;
  v.referenceChainA = comparison && local;
  v.referenceChainB = q && comparison && local;
  return v;
}

// Uses the editor and both views without testing them, so they have to be wired before the call.
// The redraws come last so that both views pick up the lines drawn just before.
void StudioController::RefreshOverlays() {
  const OverlayVisibility v = OverlaysFor(mode, *configEditor, userChainSubjectA, referenceTrailSubject, avatarToggleOn);
  if (showOverlays) showOverlays(v);
  const bool m2 = mode == kShapeStep;
  const bool comparison = m2 && !configEditor->SelectorOn();
  // a and comparison are worked out again because v holds only combinations of them. They must
  // stay equal to their namesakes in OverlaysFor.
  const bool a = m2 && !comparison && userChainSubjectA;
  if (configPanel != nullptr) configPanel->SetSelectorRows(m2, a);
  if (avatarToggle != nullptr) {
    ui::UiPanelBase::SetShown(!comparison, *avatarToggle);
    // The toggle is hidden during the comparison, and elsewhere it can be used only in the shape
    // step with the reference clip available.
    avatarToggle->SetEnabled(m2 && isClipAvailable && isClipAvailable(kReferenceClip));
  }
  if (drawOverlay) DrawOverlayLines(v, a, comparison, ReferenceTrailShown());
  mainView->Redraw();
  previewView->Redraw();
}

bool StudioController::ReferenceTrailShown() const {
  // The reference trail shows beside the user's guides with the avatar and the preview side on.
  const bool m2 = mode == kShapeStep;
  const bool comparison = m2 && !configEditor->SelectorOn();
  return configEditor->SelectorOption2() && m2 && !comparison && referenceTrailSubject && avatarToggleOn;
}

void StudioController::DrawReferenceTrailLines() {
  // The cast gives null for a missing shape as well as for one of another type, and in both cases
  // nothing is drawn.
  const auto* trail = dynamic_cast<const ChainPassShape*>(referenceTrailSubjectValue.shape.get());
  if (trail == nullptr || !drawOverlay) return;
  const ProfileCurveSet& secondary = configEditor->SecondaryProfile();
  DrawChainOutline(&V::referenceTrail, trail->Chain(), secondary);
  const std::span<const engine::Ref<engine::Transform>> bones =
      referenceCharacter.bones ? referenceCharacter.bones() : std::span<const engine::Ref<engine::Transform>>();
  // Without a root the dots are skipped inside DrawHandDots, while the outline above has already
  // been drawn.
  DrawHandDots(&V::referenceTrailBends, bones, referenceCharacter.root ? referenceCharacter.root() : nullptr,
               trail->Chain(), secondary);
}

// A lighter path than RefreshOverlays: it draws the reference trail's lines again and redraws the
// preview only, leaving visibility and the main view alone.
void StudioController::DrawReferenceFigure() {
  if (configEditor == nullptr || !ReferenceTrailShown()) return;
  DrawReferenceTrailLines();
  previewView->Redraw();
}

// Turns the chains of the two reference passes in place. The comparison subjects share these
// passes, so the refresh at the end draws them in the new pose.
void StudioController::FollowReferencePose() {
  const std::pair<SceneCharacterObject*, ChainPassShape*> figures[2] = {{referenceObjectA, referencePassA.get()},
                                                                        {referenceObjectB, referencePassB.get()}};
  for (const auto& [object, pass] : figures) {
    if (object == nullptr || pass == nullptr) continue;
    const engine::Ref<engine::Transform> root = object->RootParent();
    if (root == nullptr) continue;
    // One bone list serves both figures, so it has to be used before the next round fills it
    // again.
    object->BoneTransforms(referenceBones_);
    ApplyTrunkRotations(pass->Chain(), referenceBones_, *root);
  }
  RefreshOverlays();
}

// All outlines go through the one outlineLines_ buffer, which the next call overwrites, so
// drawOverlay must be finished with the lines when it returns.
void StudioController::DrawChainOutline(OverlayRole role, const ChainPassData& chain, const ProfileCurveSet& profile) {
  ChainPassSet::RebuildSegments(TorsoHeadVolume(chain, profile), outlineLines_);
  drawOverlay(role, outlineLines_, OverlayWidth{});
}

void StudioController::DrawHandDots(OverlayRole role, std::span<const engine::Ref<engine::Transform>> bones,
                                    const engine::Transform* root, const ChainPassData& chain,
                                    const ProfileCurveSet& profile) {
  if (root == nullptr) return;
  MakeHandReferencePoints(bones, *root, handPoints_);
  // BendDots fills dotLines_ and also returns the width factor, so it has to run before the lines
  // are handed over.
  const float factor = GuideOverlayLines::BendDots(handPoints_, bones, *root, kReferenceBendScale,
                                                   TorsoHeadVolume(chain, profile).Get(), dotLines_);
  drawOverlay(role, dotLines_, OverlayWidth{true, factor});
}

// The blocks follow a, comparison, h and the main-view flags, not each role's own flag. A role can
// therefore receive lines while v keeps it hidden, as comparisonB does with option 2 off.
void StudioController::DrawOverlayLines(const OverlayVisibility& v, bool a, bool comparison, bool h) {
  const ConfigOptionValues& options = configEditor->Options();
  const ProfileCurveSet& primary = configEditor->PrimaryProfile();
  const ProfileCurveSet& secondary = configEditor->SecondaryProfile();
  // Each guide line kind over both views: the main character (side 0) for the first role, the
  // preview's (side 1) for the second; a view without a character root draws nothing.
  using Bones = MainStudioPanel::Bones;
  const auto both = [this](OverlayRole mainRole, OverlayRole previewRole, OverlayLineList& list, auto&& lines) {
    const OverlayRole roles[2] = {mainRole, previewRole};
    const OverlayCharacter* characters[2] = {&mainCharacter, &previewCharacter};
    for (int side = 0; side < 2; ++side) {
      const OverlayCharacter& character = *characters[side];
      const engine::Transform* root = character.root ? character.root() : nullptr;
      if (root == nullptr || !character.bones) continue;
      // The callback fills list as well as returning the width, so it must run before drawOverlay
      // reads the list. The list passed to this helper has to be the one that the callback writes.
      const OverlayWidth width = lines(character.bones(), *root, side);
      drawOverlay(roles[side], list, width);
    }
  };
  if (comparison && referencePassA != nullptr && referencePassB != nullptr && referenceSubject != nullptr &&
      referenceSubject->shape != nullptr) {
    // The secondary copy fitted from the reference subject's measures to reference object A's.
    ProfilePresets::ScaledCopy(secondary, referenceSubject->shape->Pair(), referencePassA->Pair(), comparisonProfile_);
    // Both subjects take the curves fitted to object A, so B is drawn with the same profile. They
    // are set on each draw, which brings in the latest edit of the secondary profile.
    comparisonSubjectA.shape = referencePassA;
    comparisonSubjectA.curves = comparisonProfile_;
    comparisonSubjectB.shape = referencePassB;
    comparisonSubjectB.curves = comparisonProfile_;
    DrawChainOutline(&V::comparisonA, referencePassA->Chain(), comparisonSubjectA.curves);
    DrawChainOutline(&V::comparisonB, referencePassB->Chain(), comparisonSubjectB.curves);
    // The same two chains again, now with the unscaled secondary profile, so the fitted and the
    // original outline can be seen against each other.
    DrawChainOutline(&V::referenceChainA, referencePassA->Chain(), secondary);
    DrawChainOutline(&V::referenceChainB, referencePassB->Chain(), secondary);
    for (const auto& [role, object, pass, curves] :
         {std::tuple{&V::comparisonBendsA, referenceObjectA, referencePassA.get(), &comparisonSubjectA.curves},
          std::tuple{&V::comparisonBendsB, referenceObjectB, referencePassB.get(), &comparisonSubjectB.curves}}) {
      // A missing object loses only its dots, since the outlines above need just the pass.
      if (object == nullptr) continue;
      object->BoneTransforms(referenceBones_);
      DrawHandDots(role, referenceBones_, object->RootParent().get(), pass->Chain(), *curves);
    }
  }
  if (a) {
    if (guide.userChainA != nullptr) DrawChainOutline(&V::userChainA, guide.userChainA->Chain(), primary);
    if (guide.userChainB != nullptr) DrawChainOutline(&V::userChainB, guide.userChainB->Chain(), primary);
    // The bend dots are as wide as twice the chain's margin: margin x chain length.
    const auto margin = [&primary](const std::shared_ptr<ChainPassShape>& chain) {
      return chain != nullptr ? TorsoHeadVolume(chain->Chain(), primary).Get() : 0.0f;
    };
    // Indexed by side: user chain A gives the margin for the main view and chain B for the
    // preview. A missing chain gives 0.
    const float margins[2] = {margin(guide.userChainA), margin(guide.userChainB)};
    both(&V::userBendsA, &V::userBendsB, dotLines_, [&](Bones bones, const engine::Transform& root, int side) {
      return OverlayWidth{true, GuideOverlayLines::BendDots(guide, bones, root, options.optionCValue1, margins[side],
                                                            dotLines_)};
    });
  }
  if (h) DrawReferenceTrailLines();
  // The main flag can stand for both views, because OverlaysFor sets a preview flag only together
  // with its main one. The same holds for the midpoints and the rays below.
  if (v.pairSegmentsMain) {
    both(&V::pairSegmentsMain, &V::pairSegmentsPreview, pairLines_, [&](Bones bones, const engine::Transform& root, int) {
      return OverlayWidth{true, GuideOverlayLines::PairSegments(guide, bones, root, options.optionBValue, pairLines_)};
    });
  }
  if (v.pairMidpointsMain) {
    both(&V::pairMidpointsMain, &V::pairMidpointsPreview, midpointLines_, [&](Bones bones, const engine::Transform& root, int) {
      return OverlayWidth{true, GuideOverlayLines::PairMidpoints(guide, bones, root, options.optionCValue2, midpointLines_)};
    });
  }
  if (v.limbRaysMain) {
    both(&V::limbRaysMain, &V::limbRaysPreview, rayLines_, [&](Bones bones, const engine::Transform& root, int) {
      // The rays share optionCValue1 with the user's bend dots, so an edit of that value changes
      // both.
      return OverlayWidth{false, GuideOverlayLines::LimbRays(guide, bones, root, options.optionCValue1, rayLines_)};
    });
  }
}

// Without bound data the edit waits behind previewDirty. With it, the editor's values are written
// into the bound definition's data first, and then the preview is given that data.
void StudioController::ApplySettingsToViews() {
  if (!definitionData) {
    previewDirty = true;
    RefreshOverlays();
    return;
  }
  configEditor->ApplyTo(*definitionData);
  previewView->ApplySolverData(definitionData);
  RefreshOverlays();
}

// The overlays aren't refreshed here, because their lines come from the editor and the guide and
// not from definitionData.
void StudioController::ApplyListPanelSettings() {
  if (!definitionData) {
    previewDirty = true;
    return;
  }
  if (listPanelApplyTo) listPanelApplyTo(*definitionData);
  previewView->ApplySolverData(definitionData);
}

}  // namespace appweave
