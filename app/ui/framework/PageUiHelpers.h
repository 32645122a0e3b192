// `PageUiHelpers`: a page's footer progress display. A flow brackets its work with the begin
// routine (bar at 0, shown once the content shows and any page message has hidden itself) and the
// end routine (bar at its high value for half a second, then hidden), and moves the bar with
// SetSliderFraction in between. Main thread only; the page must outlive the routines.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/ui/ProgressBar.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class UiPagePanel;

class PageUiHelpers {
 public:
  explicit PageUiHelpers(UiPagePanel& page) : page_(&page) {}

  // The footer's progress container (InvalidDataError when missing).
  engine::VisualElement& GetProgressRoot();
  // The bar's title becomes title; its value low + (high - low) * clamp(fraction, 0, 1).
  void SetSliderFraction(std::string_view title, float fraction);
  bool IsContentShown();
  // Unstarted begin and end routines of a progress display.
  engine::IEnumerator CreateRoutineA(std::string title);
  engine::IEnumerator CreateRoutineB(std::string title);

 private:
  engine::ProgressBar& Bar();
  UiPagePanel* page_;
};

}  // namespace appweave::ui
