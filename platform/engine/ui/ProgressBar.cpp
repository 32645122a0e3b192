/*
 * Nests a fill and a title in a background element and shows the value as the fill's width in
 * percent. The tree owns the elements, while progress_ and title_ only point into it.
 */
#include "platform/engine/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace engine {

ProgressBar::ProgressBar() {
  auto background = std::make_shared<VisualElement>();
  background->AddToClassList("progress-bar__background");
  background->style().SetNumber(StyleProperty::FlexGrow, 1);
  auto progress = std::make_shared<VisualElement>();
  progress->AddToClassList("progress-bar__progress");
  progress->style().SetKeyword(StyleProperty::Width, StyleKeyword::Auto);
  // Taken out of the flow, the fill leaves the whole background to the title.
  progress->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
  progress->style().SetLength(StyleProperty::Left, Length::Pixels(0));
  progress->style().SetLength(StyleProperty::Top, Length::Pixels(0));
  progress->style().SetLength(StyleProperty::Bottom, Length::Pixels(0));
  progress->style().SetLength(StyleProperty::Width, Length::Percent(0));
  progress_ = progress.get();
  auto title = std::make_shared<Label>();
  title->AddToClassList("progress-bar__title");
  title->style().Set(StyleProperty::TextAlign, StyleData::FromEnum(TextAnchor::MiddleCenter));
  title->style().SetNumber(StyleProperty::FlexGrow, 1);
  title_ = title.get();
  background->HierarchyAdd(std::move(progress));
  background->HierarchyAdd(std::move(title));
  HierarchyAdd(std::move(background));
}

// value_ keeps the number as given and only the fill is clamped: with 0 to 100, 130 is stored and
// drawn at 100%. The bounds are read here, so set them before the value.
void ProgressBar::SetValue(float v) {
  if (!std::isfinite(v)) return;
  value_ = v;
  const float range = highValue - lowValue;
  const float t = range != 0 ? std::clamp((v - lowValue) / range, 0.0f, 1.0f) : 0.0f;
  progress_->style().SetLength(StyleProperty::Width, Length::Percent(t * 100.0f));
}

}  // namespace engine
