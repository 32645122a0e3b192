/*
 * Holds the scale and sort order and copies each change to the panel if it exists, so values set
 * before the first panel() call reach it too.
 */
#include "platform/engine/ui/PanelSettings.h"

#include <cmath>

namespace engine {

void PanelSettings::SetScale(float scale) {
  scale_ = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
  if (panel_) panel_->SetScale(scale_);
}

void PanelSettings::SetSortingOrder(int order) {
  sortingOrder_ = order;
  if (panel_) panel_->sortingOrder = order;
}

Panel& PanelSettings::panel() {
  if (!panel_) {
    panel_ = std::make_unique<Panel>();
    panel_->SetScale(scale_);
    panel_->sortingOrder = sortingOrder_;
  }
  return *panel_;
}

}  // namespace engine
