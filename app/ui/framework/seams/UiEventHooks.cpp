/*
 * Uses a class on the root element as the record that its hooks were already handled.
 */
#include "app/ui/framework/seams/UiEventHooks.h"

namespace appweave::ui::UiEventHooks {

void InstallOnce(engine::VisualElement& root) {
  if (root.ClassListContains(kMarkerClass)) return;
  root.AddToClassList(kMarkerClass);
  if (UiEventHooksSeam::IsInstalled()) UiEventHooksSeam::Get().Register(root);
}

}  // namespace appweave::ui::UiEventHooks
