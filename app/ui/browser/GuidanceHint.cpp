// The hint that guides the subject before and at the start of a take: in calibration it points
// toward the guide point of the capture area (or says the subject is in place), in the count-down
// it counts, and when recording starts it shows a closing text for one second of unscaled time.
// A continue button lets the take start without the guide point.
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/core/AppState.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/PageSwitcher.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::browser {

using engine::VisualElement;

namespace {

constexpr float kClosingSeconds = 1.0f;

}  // namespace

struct BrowserPages::GuidanceHint {
  BrowserPages* Owner = nullptr;
  VisualElement* HintPage = nullptr;
  std::unique_ptr<ui::ElementSlot> HintSlot;
  std::unique_ptr<ui::PageSwitcher> Switcher;
  VisualElement* SwitcherRoot = nullptr;
  VisualElement* StepArea = nullptr;

  std::int32_t Mode() const { return Owner->Controller ? Owner->Controller->Mode : 0; }
  bool ShouldShow() const { return Mode() == 2 || Owner->CanStartRecording() || Mode() == 3; }
  void SetText(std::string_view text) const {
    if (engine::Label* label = HintSlot->GetControl()) label->SetText(std::string(text));
  }

  // The text of one shown frame. In calibration it follows the current take's status: none yet
  // (0), a subject being taken in (1 to 4: the way from the first marker to the guide point), any
  // other the main text.
  std::string_view FrameText() const {
    const std::int32_t mode = Mode();
    if (mode == 3) return {};
    if (mode != 2) return BrowserTexts::kHintWaiting;
    const std::int32_t status = Owner->Controller->GetCurrentSlot().GetFirstObjectState();
    if (status == 0) return BrowserTexts::kHintNoTake;
    if (status > 4) return BrowserTexts::kHintMain;
    const std::optional<engine::Vector3> marker = Owner->FirstMarkerProbe ? Owner->FirstMarkerProbe() : std::nullopt;
    const GuideSettingsRecord& guide = Owner->Controller->GuideSettings;
    if (!marker || guide.GuideDistances.size() < 2) return BrowserTexts::kHintMain;
    const int choice =
        ChooseGuideText(*marker, engine::Vector3(0, 0, guide.GuideDistances[1]), guide.GuideTolerance);
    return choice == 0 ? BrowserTexts::kHintInPlace : BrowserTexts::kHintDirections[choice - 1];
  }

  static engine::IEnumerator Routine(GuidanceHint* self) {
    BrowserPages* owner = self->Owner;
    const engine::WaitUntil shouldShow{[self] { return self->ShouldShow(); }};
    while (true) {
      Hide(*self->HintPage);
      co_yield shouldShow;
      Show(*self->HintPage);
      while (true) {
        const std::int32_t mode = self->Mode();
        if (mode != 2 && !owner->CanStartRecording() && mode != 3) break;
        SetShown(mode == 2, {self->SwitcherRoot, self->StepArea});
        const std::string_view text = self->FrameText();
        if (mode == 3) {
          self->SetText(owner->GetCountdownText());
        } else {
          self->SetText(text);
        }
        co_yield nullptr;
      }
      if (self->Mode() != 4) continue;
      Hide({self->SwitcherRoot, self->StepArea});
      self->SetText(BrowserTexts::kHintClosing);
      const float deadline = engine::Time::unscaledTime() + kClosingSeconds;
      while (self->Mode() == 4 && engine::Time::unscaledTime() < deadline) co_yield nullptr;
    }
  }
};

bool BrowserPages::CanStartRecording() const { return Controller && Controller->Mode == 1 && Controller->RequestRecord; }

std::string BrowserPages::GetCountdownText() const {
  const std::optional<std::int32_t> seconds = Controller ? Controller->GetCountdownSeconds() : std::nullopt;
  if (!seconds) return std::string(BrowserTexts::kCountdownWaiting);
  return std::string(BrowserTexts::kCountdownPrefix) + std::to_string(*seconds);
}

int BrowserPages::ChooseGuideText(engine::Vector3 marker, engine::Vector3 guide, float tolerance) {
  const float dx = guide.x - marker.x;
  const float dz = guide.z - marker.z;
  if (std::sqrt(dx * dx + dz * dz) <= tolerance) return 0;
  // The signed angle a from (1, 1) to (dx, dz) by the signs of their cross and dot products,
  // exact at the borders: a < -90, -90 <= a < 0, 0 <= a < 90, a >= 90.
  const float cross = dz - dx;
  const float dot = dx + dz;
  if (cross < 0.0f) return dot < 0.0f ? 1 : 2;
  return dot > 0.0f ? 3 : 4;
}

void BrowserPages::BuildGuidanceHint() {
  hint_ = std::make_shared<GuidanceHint>();
  GuidanceHint* self = hint_.get();
  self->Owner = this;
  self->HintPage = &ui::ElementQuery::Require(GetRootElement(*this), BrowserTexts::kHintPage);
  self->HintSlot = std::make_unique<ui::ElementSlot>(*self->HintPage);
  self->SwitcherRoot = &ui::ElementQuery::Require(*self->HintPage, BrowserTexts::kHintSteps);
  self->Switcher = std::make_unique<ui::PageSwitcher>(*self->SwitcherRoot);
  self->Switcher->Select(std::string(BrowserTexts::kHintFirstStepPage));
  self->StepArea = &ui::ElementQuery::Require(*self->HintPage, BrowserTexts::kHintStepArea);
  BrowserPages* owner = this;
  OnClick(ui::ElementQuery::Require(*self->StepArea, BrowserTexts::kHintContinueButton), [owner] {
    if (!owner->Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
    owner->Controller->PositionOverride = true;
  });
  StartCoroutine(GuidanceHint::Routine(self));
}

}  // namespace appweave::browser
