/*
 * Runs the overlay's fades as coroutines and its content pulse from Update, all on one shared
 * PresenterState. The coroutine handles settle conflicts: a fade-in or ShowContent stops a running
 * fade-out, AutoHide gives way to a fade-in or a page change, and the page change's handle stays
 * set so that no second one starts. PageChange waits for the fade-in, puts the state into Pending
 * and then loads the scene, whose presenter takes it in Start. Start must have run before any fade
 * or ShowContent, as these use the overlay unchecked.
 */
#include "app/ui/pages/PageMessagePresenter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/core/PageTracker.h"
#include "app/ui/framework/MessageQueue.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::ui {

using engine::StyleProperty;

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
}  // namespace

// A function-local static outlives the scene change, which destroys the presenter that filled it.
std::shared_ptr<PresenterState>& PageMessagePresenter::Pending() {
  static std::shared_ptr<PresenterState> pending;
  return pending;
}

// Runs between 1.0 at phase 0 and 0.1 at phase 0.5, and is back at 1.0 at phase 1, so wrapping the
// phase causes no jump.
float PageMessagePresenter::Pulse(float phase) { return 0.55f + 0.45f * std::cos(kTwoPi * phase); }

// Caps long frames: after a hitch of 0.2 s the animation advances by only 1/30 s instead of
// skipping most of a fade.
float PageMessagePresenter::Step() { return std::min(engine::Time::unscaledDeltaTime(), kMaxStep); }

void PageMessagePresenter::Start() {
  engine::VisualElement& root = UiPanelBase::GetRootElement(*this);
  root.pickingMode = engine::PickingMode::Ignore;
  overlay_ = UiPanelBase::Require(root.Q(UiTexts::kPresenterHost), UiTexts::kPresenterHost).shared_from_this();
  content_ =
      UiPanelBase::Require(overlay_->Q(PageTexts::kPresenterContent), PageTexts::kPresenterContent).shared_from_this();
  if (Pending()) {
    // An adopted state keeps its phase and its old deadline; only a fresh one gets the initial
    // delay.
    state_ = Pending();
  } else {
    state_ = std::make_shared<PresenterState>(PresenterState{0.0f, engine::Time::unscaledTime() + kFirstDeadline});
  }
  // Emptied so that only one presenter takes over the state.
  Pending().reset();
  SetOverlayOpacity(1.0f);
  SetContentOpacity(Pulse(state_->Phase));
  auto self = std::static_pointer_cast<PageMessagePresenter>(shared_from_this());
  // Shares ownership with self but stores the address of the MessagePresenter base, which can
  // differ from the object's own address because the class has two bases.
  overlay_->userData = std::shared_ptr<MessagePresenter>(self, static_cast<MessagePresenter*>(this));
  // The overlay may be moved into another document (ShowContent): it takes its sheets along.
  for (const auto& sheet : root.styleSheets()) overlay_->AddStyleSheet(sheet);
  UiPanelBase::Show(*overlay_);
  // Needed for the Focus calls in ShowContent and FadeIn. With the focus on the overlay, the
  // handler below keeps cancel events from travelling further.
  overlay_->focusable = true;
  overlay_->RegisterCallback<engine::NavigationCancelEvent>(
      [](engine::NavigationCancelEvent& event) { event.StopPropagation(); });
  // The handler captures a bare this, so OnDestroy must remove it.
  pageHandlerId_ = PageTracker::AddPageChanged([this](const std::string& page) { OnPageChanged(page); });
}

void PageMessagePresenter::OnDestroy() {
  if (pageHandlerId_ != 0) PageTracker::RemovePageChanged(pageHandlerId_);
  pageHandlerId_ = 0;
  // The overlay's user data holds this presenter and the presenter holds the overlay: break the
  // cycle, or neither is ever freed.
  if (overlay_) overlay_->userData.reset();
  overlay_.reset();
  content_.reset();
}

// Only an inline display of none counts as hidden. An unset display, or an overlay at opacity 0
// during a fade, counts as shown.
bool PageMessagePresenter::IsShown() const {
  if (!overlay_) return false;
  const engine::StyleData& display = overlay_->style().Get(StyleProperty::Display);
  return !(display.kind == engine::StyleData::Kind::Enum &&
           static_cast<engine::DisplayStyle>(display.enumValue) == engine::DisplayStyle::None);
}

float PageMessagePresenter::OverlayOpacity() const {
  return overlay_ ? overlay_->style().Get(StyleProperty::Opacity).number : 0.0f;
}
float PageMessagePresenter::ContentOpacity() const {
  return content_ ? content_->style().Get(StyleProperty::Opacity).number : 0.0f;
}
void PageMessagePresenter::SetOverlayOpacity(float value) { overlay_->style().SetNumber(StyleProperty::Opacity, value); }
void PageMessagePresenter::SetContentOpacity(float value) { content_->style().SetNumber(StyleProperty::Opacity, value); }

void PageMessagePresenter::Update() {
  // The pulse rests during fades. The exact comparison with 1 works because Start, ShowContent and
  // both fades finish by writing a literal 1.
  if (!overlay_ || !IsShown() || !hideRoutine_.IsFinished() || OverlayOpacity() != 1.0f) return;
  const float x = state_->Phase + Step();
  // Keeps the fractional part, so 0.99 plus a step of 0.03 goes on at 0.02.
  state_->Phase = Clamp01(x - std::floor(x));
  SetContentOpacity(Pulse(state_->Phase));
}

void PageMessagePresenter::ShowContent(engine::VisualElement& element) {
  if (hideRoutine_) StopCoroutine(hideRoutine_);
  hideRoutine_ = {};
  element.Add(overlay_);
  // A fade-out stopped halfway leaves a partial opacity behind.
  SetOverlayOpacity(1.0f);
  UiPanelBase::Show(*overlay_);
  overlay_->Focus();
}

engine::IEnumerator PageMessagePresenter::FadeIn(PageMessagePresenter* presenter) {
  if (presenter->hideRoutine_) presenter->StopCoroutine(presenter->hideRoutine_);
  presenter->hideRoutine_ = {};
  // Starts from the current opacity, so interrupting a fade-out does not make the overlay jump. A
  // hidden overlay starts from 0, although FadeOut left its opacity at 1.
  const float s = presenter->IsShown() ? presenter->OverlayOpacity() : 0.0f;
  UiPanelBase::Show(*presenter->overlay_);
  presenter->overlay_->Focus();
  if (s < 1.0f) {
    presenter->state_->Phase = 0.0f;
    presenter->SetContentOpacity(1.0f);
    float t = 0.0f;
    do {
      // Half a cosine cycle eases from s to 1: with s = 0.4 and t = 0.25 the value is 0.4 + 0.6 *
      // 0.5 = 0.7. The curve reaches its end at t = 0.5, so kFadeSeconds cannot be changed without
      // changing the factor too.
      presenter->SetOverlayOpacity(s + (1.0f - s) * Clamp01(0.5f - 0.5f * std::cos(kTwoPi * t)));
      co_yield nullptr;
      t += Step();
    } while (t < kFadeSeconds);
    presenter->SetOverlayOpacity(1.0f);
    presenter->state_->Deadline = engine::Time::unscaledTime() + kAfterFadeIn;
  }
  // With an overlay already at full opacity this is the only yield, and it keeps the handle from
  // being cleared in the routine's first step.
  co_yield nullptr;
  presenter->showRoutine_ = {};
}

engine::IEnumerator PageMessagePresenter::FadeOut(PageMessagePresenter* presenter) {
  float t = 0.0f;
  do {
    presenter->SetOverlayOpacity(0.5f + 0.5f * std::cos(kTwoPi * t));
    co_yield nullptr;
    t += Step();
  } while (t < kFadeSeconds);
  UiPanelBase::Hide(*presenter->overlay_);
  presenter->overlay_->Blur();
  // Restored while hidden, so that showing the overlay again without a fade makes it opaque.
  presenter->SetOverlayOpacity(1.0f);
  presenter->hideRoutine_ = {};
}

engine::IEnumerator PageMessagePresenter::FadeInRoutine() { return FadeIn(this); }
engine::IEnumerator PageMessagePresenter::FadeOutRoutine() { return FadeOut(this); }

engine::IEnumerator PageMessagePresenter::ShowAnimation(PageMessagePresenter* presenter) {
  // Joins a fade-in that is already running instead of starting another.
  if (!presenter->showRoutine_ || presenter->showRoutine_.IsFinished()) {
    presenter->showRoutine_ = presenter->StartCoroutine(FadeIn(presenter));
  }
  // A copy, because FadeIn clears showRoutine_ when it ends.
  const engine::Coroutine running = presenter->showRoutine_;
  while (!running.IsFinished()) co_yield nullptr;
}

engine::IEnumerator PageMessagePresenter::ShowAnimationRoutine() { return ShowAnimation(this); }

engine::IEnumerator PageMessagePresenter::AutoHide(PageMessagePresenter* presenter) {
  const auto running = [](const engine::Coroutine& c) { return c && !c.IsFinished(); };
  if (!presenter->IsShown() || presenter->pageChangeRoutine_ || running(presenter->showRoutine_)) co_return;
  co_yield nullptr;
  co_yield nullptr;
  while (presenter->state_->Deadline > engine::Time::unscaledTime()) co_yield nullptr;
  // Tested again because a fade or page change may have begun during the waits above.
  if (!presenter->IsShown() || presenter->pageChangeRoutine_ || running(presenter->showRoutine_) ||
      running(presenter->hideRoutine_)) {
    co_return;
  }
  presenter->hideRoutine_ = presenter->StartCoroutine(FadeOut(presenter));
  const engine::Coroutine fade = presenter->hideRoutine_;
  while (!fade.IsFinished()) co_yield nullptr;
}

engine::IEnumerator PageMessagePresenter::AutoHideRoutine() { return AutoHide(this); }

// The name is taken by value, since the coroutine outlives the caller's string.
engine::IEnumerator PageMessagePresenter::PageChange(PageMessagePresenter* presenter, std::string page) {
  co_yield ShowAnimation(presenter);
  // Stored before the load starts, so it is there when the next page's presenter runs Start.
  Pending() = presenter->state_;
  co_yield engine::SceneManager::LoadSceneAsync(page);
}

void PageMessagePresenter::OnPageChanged(const std::string& page) {
  // The handle is never cleared, so once a change has begun, later page names are ignored. An
  // unknown page returns before the handle is set and leaves the presenter ready for another
  // request.
  if (pageChangeRoutine_) return;
  // Loading a name that no scene answers would leave an empty screen: the user stays here and is
  // told instead.
  if (!engine::SceneManager::HasSceneBuilder(page)) {
    const std::string text =
        std::string(PageTexts::kNoSuchPagePrefix) + "\"" + page + "\"" + std::string(PageTexts::kNoSuchPageSuffix);
    engine::Debug::LogError(text);
    MessageQueue::Post(text, MessageKind::Error);
    return;
  }
  pageChangeRoutine_ = StartCoroutine(PageChange(this, page));
}

}  // namespace appweave::ui
