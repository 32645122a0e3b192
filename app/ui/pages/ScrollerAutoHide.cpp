#include "app/ui/pages/ScrollerAutoHide.h"

#include <memory>

#include "app/ui/pages/PageTexts.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::ui {

namespace {

namespace P = PageTexts;
using engine::Scroller;
using engine::VisualElement;

// One bar's state, shared by the callbacks on the bar and on its view. The bar and its view are
// held weakly: the callbacks live on them, and the hide task on the bar.
struct ScrollerState {
  std::weak_ptr<VisualElement> Bar;
  std::weak_ptr<engine::ScheduledItem> HideTask;
  bool PointerInside = false;

  Scroller* LiveBar() const { return static_cast<Scroller*>(Bar.lock().get()); }
  void Show() const {
    if (Scroller* bar = LiveBar()) bar->AddToClassList(P::kScrollerVisibleClass);
  }
  void HideNow() const {
    if (Scroller* bar = LiveBar()) bar->RemoveFromClassList(P::kScrollerVisibleClass);
  }
  // One run of the hide action, kScrollerHideDelayMs from now (replacing any pending one).
  void HideLater() const {
    if (const auto task = HideTask.lock()) task->ExecuteLater(P::kScrollerHideDelayMs);
  }
  void PauseHiding() const {
    if (const auto task = HideTask.lock()) task->Pause();
  }
  // Hides the bar unless the pointer is over its view or the bar (or a part of it) holds the
  // pointer, as during a drag.
  void Hide() const {
    Scroller* bar = LiveBar();
    if (bar == nullptr || PointerInside) return;
    if (engine::Panel* panel = bar->panel()) {
      for (VisualElement* e = panel->GetCapturingElement(0); e != nullptr; e = e->parent()) {
        if (e == bar) return;
      }
    }
    HideNow();
  }
};

engine::ScrollView* EnclosingScrollView(VisualElement& element) {
  for (VisualElement* e = element.parent(); e != nullptr; e = e->parent()) {
    if (auto* view = dynamic_cast<engine::ScrollView*>(e)) return view;
  }
  return nullptr;
}

}  // namespace

namespace UiEventHooks {

void AutoHideScroller(Scroller& scroller) {
  if (scroller.ClassListContains(P::kAutoScrollerClass)) return;
  scroller.AddToClassList(P::kAutoScrollerClass);

  auto state = std::make_shared<ScrollerState>();
  state->Bar = scroller.weak_from_this();
  const std::weak_ptr<ScrollerState> weakState = state;
  // The task belongs to the bar and runs the action, which must not own the state (the state
  // names the task).
  engine::ScheduledItem& task = scroller.Execute([weakState] {
    if (const auto s = weakState.lock()) s->Hide();
  });
  task.Pause();
  state->HideTask = task.weak_from_this();

  if (engine::ScrollView* view = EnclosingScrollView(scroller)) {
    view->RegisterCallback<engine::PointerEnterEvent>([state](engine::PointerEnterEvent&) {
      state->PointerInside = true;
      state->Show();
    });
    view->RegisterCallback<engine::PointerLeaveEvent>([state](engine::PointerLeaveEvent&) {
      state->PointerInside = false;
      state->HideLater();
    });
  }
  scroller.RegisterValueChangedCallback([state](engine::ChangeEvent<float>&) {
    state->Show();
    state->HideLater();
  });
  scroller.RegisterCallback<engine::PointerMoveEvent>(
      [state](engine::PointerMoveEvent&) {
        state->Show();
        state->PauseHiding();
      },
      engine::TrickleDown::TrickleDown);
  scroller.RegisterCallback<engine::PointerUpEvent>([state](engine::PointerUpEvent&) { state->HideLater(); },
                                                    engine::TrickleDown::TrickleDown);
  scroller.RegisterCallback<engine::PointerCaptureOutEvent>(
      [state](engine::PointerCaptureOutEvent&) { state->HideLater(); }, engine::TrickleDown::TrickleDown);
  scroller.RegisterCallback<engine::AttachToPanelEvent>([state](engine::AttachToPanelEvent&) { state->HideNow(); });
  scroller.RegisterCallback<engine::DetachFromPanelEvent>([state](engine::DetachFromPanelEvent&) {
    state->PointerInside = false;
    state->PauseHiding();
    state->HideNow();
  });
}

void HookEnclosingScrollViews(VisualElement& element) {
  for (VisualElement* e = &element; e != nullptr; e = e->parent()) {
    if (auto* view = dynamic_cast<engine::ScrollView*>(e)) {
      AutoHideScroller(view->verticalScroller());
      AutoHideScroller(view->horizontalScroller());
    }
  }
}

void OnPointerActivity(engine::EventBase& event) {
  if (event.target != nullptr) HookEnclosingScrollViews(*event.target);
}

}  // namespace UiEventHooks

void PageUiEventHooks::Register(VisualElement& root) {
  for (Scroller* bar : root.Query<Scroller>()) UiEventHooks::AutoHideScroller(*bar);
  root.RegisterCallback<engine::PointerMoveEvent>([](engine::PointerMoveEvent& e) { UiEventHooks::OnPointerActivity(e); },
                                                  engine::TrickleDown::TrickleDown);
  root.RegisterCallback<engine::WheelEvent>([](engine::WheelEvent& e) { UiEventHooks::OnPointerActivity(e); },
                                            engine::TrickleDown::TrickleDown);
  root.RegisterCallback<engine::NavigationCancelEvent>(
      [](engine::NavigationCancelEvent& e) { UiEventHooks::OnPointerActivity(e); }, engine::TrickleDown::TrickleDown);
}

void PageUiEventHooks::Install() { UiEventHooksSeam::Install(std::make_shared<PageUiEventHooks>()); }

}  // namespace appweave::ui
