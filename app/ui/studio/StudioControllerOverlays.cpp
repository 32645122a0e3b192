// The studio controller's guide overlays: which of them show, and the road of an editor change
// into the preview solver.
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/StudioController.h"

namespace appweave {
namespace {

// The step in which the body shape is edited.
constexpr std::int32_t kShapeStep = 2;

}  // namespace

OverlayVisibility StudioController::OverlaysFor(std::int32_t mode, ConfigEditorModel& editor, bool userChainSubjectA,
                                                bool referenceTrailSubject, bool avatarToggleOn) {
  const bool m2 = mode == kShapeStep;
  const bool comparison = m2 && !editor.SelectorOn();
  const bool q = editor.SelectorOption2();
  const bool local = editor.LocalFlag();
  const bool b = m2 && !comparison && editor.HasPrimarySubject();
  const bool a = m2 && !comparison && userChainSubjectA;
  const bool rows = m2 && editor.SubjectRowsVisible();
  const bool optB = m2 && editor.OptionBRowsVisible();
  const bool optC = m2 && editor.OptionCRowsVisible();
  const bool extra = m2 && editor.ExtraRowsVisible();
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

void StudioController::RefreshOverlays() {
  const OverlayVisibility v = OverlaysFor(mode, *configEditor, userChainSubjectA, referenceTrailSubject, avatarToggleOn);
  if (showOverlays) showOverlays(v);
  mainView->Redraw();
  previewView->Redraw();
}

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

}  // namespace appweave
