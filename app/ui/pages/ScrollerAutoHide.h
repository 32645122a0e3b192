// The pages' UI event hooks: scroll bars that show only while in use. A bar is shown while the
// pointer is over its scroll view, while it is dragged or its value changes (a drag, the wheel, a
// programmatic scroll), and hides itself 1 s after that activity ends, never during a drag of it.
// PageUiEventHooks installs this under every document root the panels mark (UiEventHooks::
// InstallOnce): the bars present at once, and those of scroll views made later the first time
// the pointer, the wheel or a cancel command reaches them. Main thread only.
#pragma once

#include "app/ui/framework/seams/UiEventHooks.h"
#include "platform/engine/ui/Scroller.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

namespace UiEventHooks {

// Makes one scroll bar hide itself; does nothing the second time for the same bar.
void AutoHideScroller(engine::Scroller& scroller);
// AutoHideScroller on both bars of every scroll view enclosing element (element included).
void HookEnclosingScrollViews(engine::VisualElement& element);
// The shared pointer-activity handler: hooks the scroll views around the event's target.
void OnPointerActivity(engine::EventBase& event);

}  // namespace UiEventHooks

class PageUiEventHooks final : public IUiEventHooks {
 public:
  // Every bar under root, then the activity handler on root (trickle-down) for pointer moves,
  // the wheel and the cancel command.
  void Register(engine::VisualElement& root) override;
  // Installs this as the panels' UI event hooks.
  static void Install();
};

}  // namespace appweave::ui
