// The studio controller's guide preview: the user's set-up turned into trunk subjects for the
// configuration editor and the guide overlays.
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/StudioController.h"

namespace appweave {

void StudioController::BuildGuidePreview(std::span<const std::int32_t> parents,
                                         std::span<const engine::Matrix4x4> locals, const DiagramChains& chains) {
  guide = GuidePreview::Build(parents, locals, chains);
  // The two flags and both subjects' shapes are renewed together from the new guide, so none of
  // them still refers to the previous one.
  userChainSubjectA = guide.userChainA != nullptr;
  userChainSubjectB = guide.userChainB != nullptr;
  userSubjectA.shape = guide.userChainA;
  userSubjectB.shape = guide.userChainB;
  if (configEditor != nullptr) {
    // Both user subjects take the primary profile; the secondary one serves the reference side.
    // The curves must be set before the subjects are handed on.
    userSubjectA.curves = configEditor->PrimaryProfile();
    userSubjectB.curves = configEditor->PrimaryProfile();
    HandSubjectsToEditor();
  }
  RefreshOverlays();
}

// Needs a configEditor even when the panel takes the subjects, because the flags are read from it
// and passed on as they stand. Without user chain A the primary subject is null. Otherwise it
// points at a member of this controller.
void StudioController::HandSubjectsToEditor() {
  const ScaledValueRef* primary = userChainSubjectA ? &userSubjectA : nullptr;
  if (configPanel != nullptr) {
    configPanel->SetSubjects(primary, referenceSubject, configEditor->SubjectFlagA(), configEditor->SubjectFlagB());
  } else {
    configEditor->SetSubjects(primary, referenceSubject, configEditor->SubjectFlagA(), configEditor->SubjectFlagB());
  }
}

}  // namespace appweave
