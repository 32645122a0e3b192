// The studio controller's guide state on its two views: interaction, the reference characters and
// the framing.
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "app/ui/studio/StudioController.h"

namespace appweave {
namespace {

constexpr std::int32_t kShapeStep = 2;

// A missing view or object leaves the framing as it is.
void Frame(ViewportCamera* view, const SceneCharacterObject* object) {
  if (view == nullptr || object == nullptr) return;
  const engine::Bounds box = object->BoneBounds();
  view->FrameBounds(box.center, box.size());
}

}  // namespace

// A missing editor counts as guides not shown. The rest is the same condition that OverlaysFor
// calls comparison, so the two have to change together.
bool StudioController::AreGuidesShown() const {
  return mode == kShapeStep && configEditor != nullptr && !configEditor->SelectorOn();
}

// Interaction and the reference objects' active state are set on each call, but posing and framing
// run only when the state changes or force is set. A repeated call therefore leaves the framing
// alone.
void StudioController::SetGuidesShown(bool force) {
  const bool g = AreGuidesShown();
  for (ViewportCamera* view : {mainView, previewView}) {
    if (view != nullptr) view->SetInteractive(!g);
  }
  for (SceneCharacterObject* object : {referenceObjectA, referenceObjectB}) {
    if (object != nullptr) object->SetActive(g);
  }
  if (g != guidesShown_ || force) {
    guidesShown_ = g;
    if (g) {
      // The rest pose comes before the framing, since Frame measures the bones as they stand at
      // that moment.
      for (SceneCharacterObject* object : {referenceObjectA, referenceObjectB}) {
        if (object != nullptr) object->ApplyRestPose();
      }
      Frame(mainView, referenceObjectA);
      Frame(previewView, referenceObjectB);
    } else if (showDefaultObjects) {
      showDefaultObjects();
    }
    if (mainView != nullptr) mainView->SetOrthographic(true);
  }
  RefreshOverlays();
}

void StudioController::ShowPreviewObjects() {
  if (!showPreviewObjects) return;
  const bool available = clipEntry != 0 && isClipAvailable && isClipAvailable(clipEntry);
  // The chain stops at the first false part, so an instance is asked for only when the clip is
  // available.
  const bool instance = available && ensureClipInstance && ensureClipInstance(clipEntry);
  // Plain means that the reference clip plays no part: another step is open or that clip is
  // unavailable. In the shape step with the clip available, an instance shows together with the
  // avatar when the toggle is on, and nothing shows when it is off.
  const bool plain = mode != kShapeStep || !isClipAvailable || !isClipAvailable(kReferenceClip);
  PreviewObjects objects = PreviewObjects::None;
  if (instance && plain) {
    objects = PreviewObjects::Instance;
  } else if (instance && avatarToggleOn) {
    objects = PreviewObjects::AvatarAndInstance;
  }
  showPreviewObjects(objects);
}

void StudioController::ShowPreviewObjectsAndRefresh() {
  ShowPreviewObjects();
  RefreshOverlays();
}

void StudioController::ClearSelectionAndRefresh() {
  DeselectObject();
  ResetTrails();
  // The false is the force argument and does not hide the guides: whether they show still comes
  // from AreGuidesShown.
  SetGuidesShown(false);
}

}  // namespace appweave
