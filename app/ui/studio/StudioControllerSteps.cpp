// The studio controller's steps: switching, the step tabs and the step-change report.
#include <algorithm>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioStepTexts.h"
#include "app/ui/studio/StudioTexts.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {
namespace {

constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kChangedKind = 1;
// The two steps that take their titles from their own fields; TitleOf gives the others the shared
// step title.
constexpr std::int32_t kFirstListStep = 0;
constexpr std::int32_t kSecondListStep = 3;

}  // namespace

// Enters step n without reporting it. progress_ must be raised before the tabs are updated, and
// mode must be set before UpdateTitle, because each reads the new value.
void StudioController::SetMode(std::int32_t n) {
  // Keeps the furthest step reached, so going back does not lose the done marks of later steps.
  progress_ = std::max(progress_, n);
  // A step without an entry gets clip 0, which ApplyStepViews treats as a step showing the object
  // list.
  const std::int32_t clip =
      n >= 0 && static_cast<std::size_t>(n) < stepClips.size() ? stepClips[static_cast<std::size_t>(n)] : 0;
  mode = n;
  clipEntry = clip;
  UpdateModeTabs(n);
  UpdateTitle();
  ClearPick();
  DeselectObject();
  ApplyStepViews(n, clip);
  // The guides follow the new step; the overlays refresh with them.
  SetGuidesShown(true);
}

std::string StudioController::TitleOf(std::int32_t n) const {
  if (n == kFirstListStep) return firstListTitle;
  if (n == kSecondListStep) return secondListTitle;
  return StudioStepTexts::kStepTitle;
}

void StudioController::UpdateTitle() {
  if (stepViews.title != nullptr) stepViews.title->SetText(TitleOf(mode));
}

void StudioController::SetModeWithReport(std::int32_t n, const std::string& text) {
  // Tabs, buttons and clicks on the current step change nothing.
  if (n == mode) return;
  {
    const auto reportName = [this](std::int32_t step) {
      return step >= 0 && static_cast<std::size_t>(step) < stepReportNames.size()
                 ? stepReportNames[static_cast<std::size_t>(step)]
                 : std::string();
    };
    // The report is built while mode still names the step being left, so it must be sent before
    // SetMode. A step without a report name is sent as an empty string.
    TelemetryProperties payload;
    payload.emplace_back(StudioTexts::kKeyRecordName, std::string(StudioTexts::kStepValue));
    payload.emplace_back(StudioTexts::kKeyAssigned, reportName(mode));
    payload.emplace_back(StudioTexts::kKeyFlag, reportName(n));
    payload.emplace_back(StudioTexts::kKeyCaller, text);
    payload.emplace_back(StudioTexts::kKeyRun, runValue);
    Telemetry::Send(kStudioCategory, kChangedKind, payload);
  }
  SetMode(n);
}

// On step 0 the clamp yields the current step, so SetModeWithReport neither switches nor reports.
void StudioController::PreviousMode() { SetModeWithReport(std::max(mode - 1, 0), StudioTexts::kPreviousStepText); }

void StudioController::NextMode() {
  // With five names the last step is 4, and going on from there gives min(5, 4) = 4, which changes
  // nothing. With no names last is -1, and the inner maximum turns that into step 0.
  const auto last = static_cast<std::int32_t>(stepNames.size()) - 1;
  SetModeWithReport(std::min(mode + 1, std::max(last, 0)), StudioTexts::kNextStepText);
}

void StudioController::UpdateModeTabs(std::int32_t n) {
  tabs_.resize(stepNames.size());
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const auto step = static_cast<std::int32_t>(i);
    StepTab& tab = tabs_[i];
    tab.selected = step == n;
    // After reaching step 3 and going back to step 1, steps 0 and 2 are done, step 1 is selected,
    // and step 3 is not done because it is not below progress_. With free navigation no tab is
    // marked done.
    tab.done = !freeNavigation && step < progress_ && step != n;
    // Done tabs show the bare name; the others put the number counted from one in front, so step 3
    // is captioned with 4.
    tab.caption = tab.done ? stepNames[i] : std::to_string(step + 1) + StudioTexts::kTabNumberSeparator + stepNames[i];
  }
  ApplyTabViews();
}

}  // namespace appweave
