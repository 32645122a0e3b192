#pragma once
// A bar filled by where value lies between lowValue and highValue, with a title on it.

#include <string>

#include "platform/engine/ui/TextElement.h"

namespace engine {

class ProgressBar : public VisualElement {
 public:
  ProgressBar();
  std::string_view typeName() const override { return "ProgressBar"; }
  float lowValue = 0;
  float highValue = 100;
  float value() const { return value_; }
  void SetValue(float v);
  const std::string& title() const { return title_->text(); }
  void SetTitle(std::string t) { title_->SetText(std::move(t)); }
  VisualElement& progress() { return *progress_; }

 private:
  float value_ = 0;
  VisualElement* progress_ = nullptr;
  Label* title_ = nullptr;
};

}  // namespace engine
