// The capture area page's small callbacks: the help link, the start button, the view switch, the
// height slider and its drag report, and the page-state watcher that swaps the introduction for
// the apply button while the area is being edited.
#include <stdexcept>
#include <string>

#include "app/core/AppState.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupEvents.h"
#include "app/ui/browser/SetupTexts.h"
#include "platform/engine/base/Application.h"

namespace appweave::browser {

namespace T = SetupTexts;

void CaptureAreaPanel::OnHelpClicked() {
  Telemetry::Send(T::kCategoryHelp, T::kKindHelp,
                  {{std::string(T::kHelpPageKey), std::string(T::kCaptureAreaHelpPage)},
                   {std::string(T::kHelpKeyA), std::monostate{}},
                   {std::string(T::kHelpKeyB), std::monostate{}}});
  engine::Application::OpenURL(T::kHelpAddress);
}

void CaptureAreaPanel::OnStartClicked() {
  AppState::NavigationState.First = true;
  Telemetry::Send(T::kCategoryCaptureArea, T::kKindStart, {});
}

void CaptureAreaPanel::SetViewIndex(int index) {
  if (index != 0 && index != 1) throw std::out_of_range("CaptureAreaPanel::SetViewIndex: the view switch has two choices");
  const std::string wanted(T::kViewNames[index]);
  std::string& current = AppState::NavigationState.Text;
  if (current != wanted) {
    SendSetupChange(T::kCategoryCaptureArea, T::kItemView, current, wanted);
  }
  current = wanted;
}

int CaptureAreaPanel::GetViewIndex() const {
  const std::string& current = AppState::NavigationState.Text;
  if (current == T::kViewNames[0]) return 0;
  return current == T::kViewNames[1] ? 1 : -1;
}

void CaptureAreaPanel::SetAreaHeight(float height) {
  AreaHeight = height;
  Controller->Outline->SetHeight(height);
  ++HeightChanges;
}

void CaptureAreaPanel::OnHeightDragEnded(float before, float after) {
  const float previous = Telemetry::Round(before, 1);
  const float value = Telemetry::Round(after, 1);
  if (previous == value) return;
  SendSetupChange(T::kCategoryCaptureArea, T::kItemHeight, previous, value);
}

void CaptureAreaPanel::ShowEditControls(bool editing) {
  SetShown(!editing, {&IntroPanel(), &StartButton()});
  SetShown(editing, ApplyButton());
}

}  // namespace appweave::browser
