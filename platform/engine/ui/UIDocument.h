#pragma once
// The component that shows a document on its settings' panel: on every enable its tree is built
// anew from the asset (so handlers bound to old elements fall away), on disable it is removed.

#include <memory>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace engine {

class UIDocument : public MonoBehaviour {
 public:
  std::shared_ptr<PanelSettings> panelSettings;
  std::shared_ptr<const VisualTreeAsset> visualTreeAsset;
  // Documents of one panel stack by this order (higher on top).
  float sortingOrder = 0;

  // The root of the current tree; nullptr while disabled.
  VisualElement* rootVisualElement() const { return root_.get(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }

 private:
  std::shared_ptr<VisualElement> root_;
};

}  // namespace engine
