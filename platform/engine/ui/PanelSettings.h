#pragma once
// Settings shared by the documents shown on one panel: its scale and sort order. Each settings
// object owns one panel, made when first asked for.

#include <memory>

#include "platform/engine/ui/Panel.h"

namespace engine {

class PanelSettings {
 public:
  float scale() const { return scale_; }
  void SetScale(float scale);
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  Panel& panel();

 private:
  float scale_ = 1.0f;
  int sortingOrder_ = 0;
  std::unique_ptr<Panel> panel_;
};

}  // namespace engine
