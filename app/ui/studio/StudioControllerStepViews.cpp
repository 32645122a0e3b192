// The studio controller's step elements: which panel, heading, areas and hints a step shows, the
// step tabs' classes and captions, and the object list's scroll kept across clip steps.
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioStepTexts.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

namespace T = StudioStepTexts;
using ui::UiPanelBase;

constexpr std::int32_t kShapeStep = 2;
constexpr std::int32_t kCheckStep = 4;
constexpr std::int32_t kArmTypes[2] = {4, 5};
// A hint shows while its arm has at least this many joints.
constexpr std::size_t kHintEntries = 2;
// The saved scroll is put back at the next scheduler pass and once more after this delay (the
// list may still be laying out its rows).
constexpr std::int64_t kLateRestoreMs = 32;

void Shown(bool shown, engine::VisualElement* element) {
  if (element != nullptr) UiPanelBase::SetShown(shown, *element);
}

// Moves moved to just before anchor among their parent's children.
void PlaceBefore(engine::VisualElement* moved, engine::VisualElement* anchor) {
  // Elements with different parents are left where they are, because an index in one parent means
  // nothing in the other.
  if (moved == nullptr || anchor == nullptr || moved->parent() == nullptr || moved->parent() != anchor->parent()) return;
  engine::VisualElement& parent = *moved->parent();
  // Holds a reference across the move: the parent may be the element's only owner, and removing it
  // could otherwise destroy it before it is inserted again.
  const std::shared_ptr<engine::VisualElement> keep = moved->shared_from_this();
  moved->RemoveFromHierarchy();
  // The anchor's index is read after the removal, which may have shifted it. Moving A before C in
  // [A, B, C] leaves [B, C], where C is at 1, and inserting there gives [B, A, C]; the old index 2
  // would put A last.
  parent.Insert(parent.IndexOf(*anchor), keep);
}

}  // namespace

void StudioController::ApplyTabViews() {
  if (stepViews.tabContainer == nullptr) return;
  // Tab elements and tab states are counted separately, so only the pairs present in both are
  // updated.
  const int count = std::min(stepViews.tabContainer->childCount(), static_cast<int>(tabs_.size()));
  for (int i = 0; i < count; ++i) {
    engine::VisualElement& tab = *stepViews.tabContainer->ElementAt(i);
    const StepTab& state = tabs_[static_cast<std::size_t>(i)];
    tab.EnableInClassList(T::kTabSelectedClass, state.selected);
    tab.EnableInClassList(T::kTabDoneClass, state.done);
    if (auto* label = tab.Q<engine::TextElement>(T::kTabLabel)) label->SetText(state.caption);
  }
}

// Shows step n either with its clip or, when clip is 0, with the object list. The order matters:
// the list's scroll is saved before the list is hidden, and it is restored only after everything
// else has been switched.
void StudioController::ApplyStepViews(std::int32_t n, std::int32_t clip) {
  StepViews& v = stepViews;
  const bool withClip = clip != 0;
  // Saves only while the list is visible. Going from one clip step to another therefore keeps the
  // offset from the last time the list was shown.
  if (withClip && v.objectListContainer != nullptr && v.objectListScroll != nullptr &&
      UiPanelBase::IsShown(*v.objectListContainer)) {
    savedListScroll = v.objectListScroll->scrollOffset();
  }
  // At most one panel matches, and a step outside the range hides them all.
  for (std::size_t i = 0; i < v.panels.size(); ++i) Shown(static_cast<std::int32_t>(i) == n, v.panels[i]);
  const auto at = [n](const std::vector<std::string>& texts) {
    return n >= 0 && static_cast<std::size_t>(n) < texts.size() ? texts[static_cast<std::size_t>(n)] : std::string();
  };
  if (v.heading != nullptr) v.heading->SetText(at(v.headings));
  if (v.stepText != nullptr) v.stepText->SetText(at(stepNames));

  Shown(!withClip, v.objectListContainer);
  Shown(withClip, v.clipArea);
  if (previewView != nullptr) previewView->SetActive(withClip);
  if (withClip) {
    // The two siblings swap order with the mode: first before second with a clip, second before
    // first with the list.
    PlaceBefore(v.siblingFirst, v.siblingSecond);
  } else {
    PlaceBefore(v.siblingSecond, v.siblingFirst);
  }
  Shown(n != 0, v.laterSteps);
  Shown(n != kCheckStep, v.hiddenInStep4);
  Shown(n == kCheckStep || freeNavigation, v.step4Only);

  clipTime = 0.0f;
  if (playbackBar != nullptr) playbackBar->Stop();
  Shown(false, v.clipHint);
  if (prepareStep) prepareStep(n, clip);
  // Tests the reference clip, not the clip of this step. Calling this on each entry is cheap,
  // since the build returns early once it has succeeded.
  if (n == kShapeStep && isClipAvailable && isClipAvailable(kReferenceClip)) BuildPreviewCharacter();
  ShowPreviewObjects();

  if (v.pairHints != nullptr) {
    // The hints need the check step and an available clip; each arm's hint then depends on its own
    // joint count. Without a jointEntryCount hook both stay hidden.
    const bool hints = n == kCheckStep && withClip && isClipAvailable && isClipAvailable(clip);
    UiPanelBase::SetShown(hints, *v.pairHints);
    if (hints) {
      const char* names[2] = {T::kPairHintFirst, T::kPairHintSecond};
      for (int side = 0; side < 2; ++side) {
        const bool enough = jointEntryCount && jointEntryCount(kArmTypes[side]) >= kHintEntries;
        Shown(enough, v.pairHints->Q(names[side]));
      }
    }
  }
  // Drops the points recorded before the switch, so that no trail runs on from the previous step's
  // movement into this one.
  ResetTrails();

  if (!withClip && v.objectListScroll != nullptr) {
    // The callbacks run later, when the list may be gone, so they hold it weakly. The offset is
    // copied because savedListScroll may have changed by then.
    const std::weak_ptr<engine::VisualElement> weak = v.objectListScroll->weak_from_this();
    const engine::Vector2 offset = savedListScroll;
    for (const std::int64_t delay : {std::int64_t{0}, kLateRestoreMs}) {
      v.objectListScroll->Execute([weak, offset] {
        if (const auto scroll = weak.lock()) static_cast<engine::ScrollView&>(*scroll).SetScrollOffset(offset);
      }).StartingIn(delay);
    }
  }
}

}  // namespace appweave
