// `PageMessagePresenter`: the page transition overlay of every page's UI document, shown from a
// page's first frame while it is prepared and faded in again before it is left. When the page
// changes it fades in, leaves its pulse state for the next page's presenter (Pending) and loads
// the next page's scene asynchronously, so the overlay and its pulse continue across the change.
// All timing is unscaled time, each frame's step capped at 1/30 s. The overlay is the framework's
// presenter host: its user data is this presenter. Main thread only.
#pragma once

#include <memory>

#include "app/ui/framework/seams/MessagePresenter.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave::ui {

struct PresenterState {
  // Phase of the content pulse in [0, 1]; one cycle a second.
  float Phase = 0.0f;
  // No automatic fade-out before this unscaled time.
  float Deadline = 0.0f;
};

class PageMessagePresenter final : public engine::MonoBehaviour, public MessagePresenter {
 public:
  static constexpr float kMaxStep = 1.0f / 30.0f;
  static constexpr float kFirstDeadline = 0.3f;
  static constexpr float kAfterFadeIn = 0.1f;
  static constexpr float kFadeSeconds = 0.5f;

  // The state a presenter left when it loaded the next page; the next presenter takes it.
  static std::shared_ptr<PresenterState>& Pending();
  // 0.55 + 0.45 cos(2π phase).
  static float Pulse(float phase);

  bool IsShown() const override;
  void ShowContent(engine::VisualElement& element) override;
  engine::IEnumerator ShowAnimationRoutine() override;
  engine::IEnumerator AutoHideRoutine() override;
  engine::IEnumerator FadeInRoutine();
  engine::IEnumerator FadeOutRoutine();
  // Fades in, hands the state over and loads the scene named page (once per presenter).
  void OnPageChanged(const std::string& page);

  engine::VisualElement* Overlay() const { return overlay_.get(); }
  const PresenterState& State() const { return *state_; }
  // The overlay's fade value (its inline opacity) and the content's pulse value.
  float OverlayOpacity() const;
  float ContentOpacity() const;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static engine::IEnumerator FadeIn(PageMessagePresenter* presenter);
  static engine::IEnumerator FadeOut(PageMessagePresenter* presenter);
  static engine::IEnumerator AutoHide(PageMessagePresenter* presenter);
  static engine::IEnumerator ShowAnimation(PageMessagePresenter* presenter);
  static engine::IEnumerator PageChange(PageMessagePresenter* presenter, std::string page);
  void SetOverlayOpacity(float value);
  void SetContentOpacity(float value);
  static float Step();

  std::shared_ptr<engine::VisualElement> overlay_;
  std::shared_ptr<engine::VisualElement> content_;
  engine::Coroutine hideRoutine_;
  engine::Coroutine showRoutine_;
  engine::Coroutine pageChangeRoutine_;
  std::shared_ptr<PresenterState> state_ = std::make_shared<PresenterState>();
  int pageHandlerId_ = 0;
};

}  // namespace appweave::ui
