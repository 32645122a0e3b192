// `PageSwitcher`: drives a panel of several pages, each a sequence of steps: one page selected,
// one of its steps shown, previous and next buttons moving through them, and the step view
// collapsible; every move is reported as a usage event. Elements are looked up anew on every use;
// a missing step view or button is an engine::NullReferenceException naming it. Also
// `ElementSlot`, which hands out the label inside an element found by a slot class. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class PageSwitcher {
 public:
  // Binds the four buttons under root (the page hosting the handlers is root's document).
  explicit PageSwitcher(engine::VisualElement& root);

  void Select(const std::string& pageName);
  void SetStepsVisible(bool visible);
  void Refresh();
  void Step(int delta);

  std::vector<engine::VisualElement*> GetPages();
  std::vector<engine::VisualElement*> GetSteps();
  std::string GetPageName() const;
  int StepIndex() const { return stepIndex_; }

  engine::ScrollView& StepView();
  engine::VisualElement& PreviousButton();
  engine::VisualElement& NextButton();
  engine::VisualElement& ExpandButton();
  engine::VisualElement& CollapseButton();

 private:
  engine::VisualElement& Named(std::string_view name);
  void ClampIndex(int count);

  engine::VisualElement* root_;
  engine::VisualElement* selected_ = nullptr;
  int stepIndex_ = 0;
};

class ElementSlot {
 public:
  // Wraps the first descendant of parent with the slot class (nullptr when there is none).
  explicit ElementSlot(engine::VisualElement& parent);
  // The first label under the wrapped element; nullptr when there is none.
  engine::Label* GetControl() const;

 private:
  engine::VisualElement* element_;
};

}  // namespace appweave::ui
