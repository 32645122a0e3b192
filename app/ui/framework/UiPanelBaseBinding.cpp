// Field binders of UiPanelBase: toggles, number fields, choice groups and slider rows kept in step
// with the model through setters (user changes) and watchers on the panel (model changes).

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

// Looks up the id stored for this field, drops that callback and stores the new id in its place,
// so a field holds at most one callback per table. Callbacks registered on the field directly have
// no entry here and stay in force.
template <class T>
engine::CallbackId ReplaceChangedCallback(ElementKeyedMap<engine::CallbackId>& table, engine::BaseField<T>& field,
                                          std::function<void(const T&)> callback) {
  if (const engine::CallbackId* old = table.Find(field)) field.UnregisterCallback(*old);
  const engine::CallbackId id =
      field.RegisterValueChangedCallback([cb = std::move(callback)](engine::ChangeEvent<T>& e) { cb(e.newValue); });
  table.Set(field, id);
  return id;
}

// The field a watcher pushes into; the watcher ends when the field is gone.
template <class T>
engine::IEnumerator PushWithoutNotify(std::weak_ptr<VisualElement> fieldRef, std::function<T()> getter) {
  // The field is locked for each push, so a value that arrives after the field is destroyed is
  // dropped. The cast is unchecked: T must be the value type of the field behind fieldRef.
  const std::function<void(const T&)> push = [fieldRef](const T& value) {
    if (const auto field = fieldRef.lock()) static_cast<engine::BaseField<T>&>(*field).SetValueWithoutNotify(value);
  };
  co_yield ValueWatch::Observe<T>(std::move(getter), push);
}

// The watcher pushes silently, so a model change is not echoed into the setter; the setter hears
// changes that the field itself reports. The callback is added and not replaced, so binding the
// same field twice runs both setters.
template <class T>
void BindField(UiPanelBase& panel, engine::BaseField<T>& field, std::function<void(T)> setter, std::function<T()> getter) {
  panel.StartCoroutine(PushWithoutNotify<T>(field.weak_from_this(), std::move(getter)));
  field.RegisterValueChangedCallback([set = std::move(setter)](engine::ChangeEvent<T>& e) { set(e.newValue); });
}

engine::IEnumerator ToggleWatcher(std::weak_ptr<VisualElement> toggleRef, std::function<bool()> getter) {
  for (;;) {
    const auto toggle = toggleRef.lock();
    if (!toggle) co_return;
    const bool value = getter();
    // With notification: the toggle reports only a real change, and the setter then receives the
    // value the model already holds.
    static_cast<engine::Toggle&>(*toggle).SetValue(value);
    // The wait compares the model with the value last pushed, not with what the toggle shows. With
    // true pushed, a user's click to off makes the setter write false, the wait ends, and
    // SetValue(false) finds nothing to change.
    const engine::WaitUntil changed{[getter, value] { return getter() != value; }};
    co_yield changed;
  }
}

// The state one slider-row binding shares between its handlers.
struct SliderRowState {
  // Both controls are held weakly because their own callbacks hold this state through a
  // shared_ptr; strong references here would form a cycle that never frees them.
  std::weak_ptr<VisualElement> numberField;
  std::weak_ptr<VisualElement> slider;
  std::function<void(float)> onChange;
  // A copy of the caller's options, so they need not outlive the binding. It is passed to the
  // quantiser only when hasSnap is set.
  UiPanelBase::SliderSnapOptions snap;
  bool hasSnap = false;
  float low = 0.0f;
  float high = 1.0f;
  // Steps per unit: 100 gives steps of 0.01.
  float precision = 100.0f;
  // True while the number field has focus. Typed numbers are then passed on raw, so onChange can
  // receive values outside low and high until the field is left.
  bool editing = false;

  float Quantize(float v) const { return UiPanelBase::QuantizeSliderValue(v, low, high, precision, hasSnap ? &snap : nullptr); }
  // Sets both controls to a without notification, then reports it.
  void Apply(float a) const {
    // The writes are silent because the changed callbacks of both controls lead back here, and a
    // notification would re-enter. onChange runs last, when the two controls already agree.
    const auto field = numberField.lock();
    const auto bar = slider.lock();
    if (field) static_cast<engine::FloatField&>(*field).SetValueWithoutNotify(a);
    if (bar) static_cast<engine::Slider&>(*bar).SetValueWithoutNotify(a);
    if (onChange) onChange(a);
  }
};

// The one pair of focus handlers a slider row holds (an element property of the row).
struct SliderFocusPair {
  // The ids belong to the field they were registered on, so that field is remembered with them in
  // case the row has a different one at the next binding.
  std::weak_ptr<VisualElement> field;
  engine::CallbackId focusIn = 0;
  engine::CallbackId focusOut = 0;
};

void ReplaceSliderFocusPair(VisualElement& row, engine::FloatField& field, const std::shared_ptr<SliderRowState>& state) {
  // The previous handlers captured the previous binding's state. Left registered, they would still
  // commit with its range and snap options when focus leaves.
  if (std::any* held = row.GetProperty(UiTexts::kSliderFocusProperty)) {
    const SliderFocusPair old = std::any_cast<SliderFocusPair>(*held);
    if (const auto oldField = old.field.lock()) {
      oldField->UnregisterCallback(old.focusIn);
      oldField->UnregisterCallback(old.focusOut);
    }
  }
  SliderFocusPair pair;
  pair.field = field.weak_from_this();
  pair.focusIn = field.RegisterCallback<engine::FocusInEvent>([state](engine::FocusInEvent&) { state->editing = true; });
  pair.focusOut = field.RegisterCallback<engine::FocusOutEvent>([state](engine::FocusOutEvent&) {
    // Cleared before SetValue below, so the changed callback it raises takes the quantising branch
    // instead of the raw one.
    state->editing = false;
    const auto fieldNow = state->numberField.lock();
    if (!fieldNow) return;
    auto& number = static_cast<engine::FloatField&>(*fieldNow);
    // The typed text becomes the value only after this callback (the field's default action), so
    // it is read here: leaving the field commits what was typed, quantised.
    float typed = number.value();
    float parsed = 0.0f;
    // Text that does not parse leaves typed at the field's current value, so leaving a half-typed
    // field commits that value, quantised.
    if (engine::internal::ParseFloatText(number.text(), parsed)) typed = parsed;
    // Set with notification, so that the commit also reaches the slider and onChange through the
    // changed callback. With range 0 to 5 and precision 100, a typed 1.237 commits as 1.24.
    number.SetValue(state->Quantize(typed));
  });
  row.SetProperty(UiTexts::kSliderFocusProperty, pair);
}

}  // namespace

// ---- callback replacement ----

void UiPanelBase::SetFloatChangedCallback(engine::BaseField<float>& field, std::function<void(float)> callback) {
  // Number fields and sliders share this table, with one entry per element. Calling this on a
  // control of a bound slider row replaces the callback that keeps the row's two controls in step.
  ReplaceChangedCallback<float>(floatCallbacks_, field, [cb = std::move(callback)](const float& v) { cb(v); });
}

void UiPanelBase::SetStringChangedCallback(engine::BaseField<std::string>& field,
                                           std::function<void(const std::string&)> callback) {
  ReplaceChangedCallback<std::string>(stringCallbacks_, field, std::move(callback));
}

// ---- binders ----

void UiPanelBase::BindToggle(engine::Toggle& toggle, std::function<bool()> getter, std::function<void(bool)> setter) {
  // Registered before the watcher starts, so the watcher's first SetValue already reaches the
  // setter if it changes the toggle. The setter must therefore accept a value the model already
  // holds.
  toggle.RegisterValueChangedCallback([set = std::move(setter)](engine::ChangeEvent<bool>& e) { set(e.newValue); });
  StartCoroutine(ToggleWatcher(toggle.weak_from_this(), std::move(getter)));
}

void UiPanelBase::BindFloatField(engine::BaseField<float>& field, std::function<void(float)> setter,
                                 std::function<float()> getter) {
  BindField<float>(*this, field, std::move(setter), std::move(getter));
}

void UiPanelBase::BindVector3Field(engine::BaseField<engine::Vector3>& field, std::function<void(engine::Vector3)> setter,
                                   std::function<engine::Vector3()> getter) {
  BindField<engine::Vector3>(*this, field, std::move(setter), std::move(getter));
}

void UiPanelBase::BindIntField(engine::RadioButtonGroup& field, std::vector<std::string> choices,
                               std::function<void(int)> setter, std::function<int()> getter) {
  // The choices are set before the watcher starts, so its first push finds them in place. An equal
  // list is left untouched.
  if (field.choices() != choices) field.SetChoices(std::move(choices));
  BindField<int>(*this, field, std::move(setter), std::move(getter));
}

// ---- slider rows ----

float UiPanelBase::QuantizeSliderValue(float value, float low, float high, float precision, const SliderSnapOptions* snap) {
  // Clamp (a NaN passes through), snap to the nearest clamped point within reach (the later of
  // equally near points), then round to 1/precision with halves to even.
  const auto clamp = [low, high](float v) { return v < low ? low : (v > high ? high : v); };
  float v = clamp(value);
  // A missing option set, a distance of zero or less, or an empty list of points skips snapping;
  // clamping and rounding still apply.
  if (snap != nullptr && snap->SnapDistance > 0.0f && !snap->SnapPoints.empty()) {
    float best = v;
    float bestDistance = snap->SnapDistance;
    for (const float point : snap->SnapPoints) {
      // Points are clamped first, so snapping cannot pull the value out of range: with range 0 to
      // 1, a point at 1.2 acts as 1.
      const float c = clamp(point);
      const float d = std::fabs(v - c);
      // The shrinking distance keeps the nearest point, and >= lets a later equal one win. For 0.5
      // with reach 0.25 and points 0.25 and 0.75, both are 0.25 away and 0.75 is chosen.
      if (bestDistance >= d) {
        bestDistance = d;
        best = c;
      }
    }
    v = best;
  }
  // Rounding comes after snapping, so a point finer than the step is rounded too: at precision
  // 100, a point at 0.125 gives 12.5, then 12, then 0.12.
  return std::nearbyint(v * precision) / precision;
}

// Can be called again on the same row: the changed callbacks and the focus pair are replaced, not
// stacked. The new state copies what it needs from binding, which may go away afterwards.
void UiPanelBase::BindSliderField(VisualElement& row, const SliderFieldBinding& binding) {
  auto& numberField = ElementQuery::Require<engine::FloatField>(row, UiTexts::kSliderRowField);
  auto& slider = ElementQuery::Require<engine::Slider>(row, UiTexts::kSliderRowSlider);
  auto state = std::make_shared<SliderRowState>();
  state->numberField = numberField.weak_from_this();
  state->slider = slider.weak_from_this();
  state->onChange = binding.OnChange;
  if (binding.Snap != nullptr) {
    state->snap = *binding.Snap;
    state->hasSnap = true;
  }
  state->low = binding.Low;
  state->high = binding.High;
  state->precision = binding.Precision;

  // The label stands apart from the number, so the two never read as one text.
  if (auto* label = row.Q<engine::Label>(UiTexts::kSliderRowLabel)) {
    label->SetText(binding.LabelText);
    UiPanelBase::SetShown(!binding.LabelText.empty(), *label);
    numberField.SetLabel("");
  } else {
    numberField.SetLabel(binding.LabelText);
  }
  // The starting value is shown as given, without quantising, and silently, so callbacks from an
  // earlier binding do not hear it.
  numberField.SetValueWithoutNotify(binding.Value);
  slider.SetLowValue(binding.Low);
  slider.SetHighValue(binding.High);
  slider.SetValueWithoutNotify(binding.Value);

  // While the field has focus the number goes through unchanged, so typing is not rewritten by
  // clamping or rounding. A change reported without focus, or by the focus-out commit, is
  // quantised.
  SetFloatChangedCallback(numberField, [state](float n) { state->Apply(state->editing ? n : state->Quantize(n)); });
  // Slider moves are quantised at once and written back to both controls: with range 0 to 1 and
  // precision 100, a drag to 0.333 shows and reports 0.33.
  SetFloatChangedCallback(slider, [state](float n) { state->Apply(state->Quantize(n)); });
  ReplaceSliderFocusPair(row, numberField, state);
  // Reports the starting value once, after the handlers are in place, because the silent writes
  // above told the listener nothing.
  if (binding.OnChange) binding.OnChange(binding.Value);
}

// Makes the same choice as BindSliderField: the row's own label if it has one, otherwise the label
// part of the number field.
engine::Label& UiPanelBase::SliderRowLabel(VisualElement& row) {
  if (auto* label = row.Q<engine::Label>(UiTexts::kSliderRowLabel)) return *label;
  return ElementQuery::Require<engine::FloatField>(row, UiTexts::kSliderRowField).labelElement();
}

// Writes the value as given to both controls. It is not quantised here and the binding's OnChange
// does not run, so the caller passes a value that is already fit to show.
void UiPanelBase::SetSliderFieldValue(VisualElement& row, float value) {
  ElementQuery::Require<engine::FloatField>(row, UiTexts::kSliderRowField).SetValueWithoutNotify(value);
  ElementQuery::Require<engine::Slider>(row, UiTexts::kSliderRowSlider).SetValueWithoutNotify(value);
}

// The fill elements are built on the first call for a slider and found again by class afterwards,
// so it can be called on each value change.
void UiPanelBase::SetSliderFill(VisualElement& row, float value) {
  auto& slider = ElementQuery::Require<engine::Slider>(row, UiTexts::kSliderRowSlider);
  VisualElement& tracker = slider.dragContainer();
  VisualElement* host = tracker.Q({}, UiTexts::kSliderFillHostClass);
  if (host == nullptr) {
    auto newHost = std::make_shared<VisualElement>();
    newHost->pickingMode = engine::PickingMode::Ignore;
    newHost->AddToClassList(UiTexts::kSliderFillHostClass);
    auto fill = std::make_shared<VisualElement>();
    fill->pickingMode = engine::PickingMode::Ignore;
    fill->SetName(std::string(UiTexts::kSliderFill));
    newHost->Add(std::move(fill));
    // The raw pointer is taken before the shared_ptr is moved away; the tracker then owns the
    // element and keeps it valid.
    host = newHost.get();
    // Placed right after the tracker's first child, or at index 0 when it has none.
    tracker.Insert(std::min(1, tracker.childCount()), std::move(newHost));
  }
  VisualElement& fill = ElementQuery::Require(*host, UiTexts::kSliderFill);
  const float low = slider.lowValue();
  const float high = slider.highValue();
  float t = 0.0f;
  // Equal or NaN bounds leave the fill at 0 and avoid a division by zero. With bounds 10 and 20, a
  // value of 15 gives 0.5, hence a left offset of 50 percent.
  if (low != high && !std::isnan(low) && !std::isnan(high)) t = std::clamp((value - low) / (high - low), 0.0f, 1.0f);
  fill.style().SetLength(engine::StyleProperty::Left, engine::Length::Percent(t * 100.0f));
}

// Reports a whole edit once, as start and end value, instead of each step. A press or focus-in
// records the start; releasing the button or leaving the field compares it with the slider. The
// caller runs the returned function to stop tracking.
std::function<void()> UiPanelBase::TrackSliderDrag(VisualElement& row, std::function<void(float, float)> onCommit) {
  auto& slider = ElementQuery::Require<engine::Slider>(row, UiTexts::kSliderRowSlider);
  auto& field = ElementQuery::Require<engine::FloatField>(row, UiTexts::kSliderRowField);
  struct Tracking {
    std::weak_ptr<VisualElement> slider;
    float startValue = 0.0f;
    // Owned by the row's scheduler, so these pointers are valid only as long as the row lives.
    engine::ScheduledItem* poll = nullptr;
    engine::ScheduledItem* commitLater = nullptr;
    std::function<void(float, float)> onCommit;

    float SliderValue() const {
      const auto s = slider.lock();
      return s ? static_cast<engine::Slider&>(*s).value() : startValue;
    }
    void CommitCheck() {
      const float v = SliderValue();
      // A NaN start counts as different.
      if (!(v == startValue) && onCommit) onCommit(startValue, v);
      // Read again because onCommit may have moved the slider. The new baseline also keeps a
      // second check from reporting the same edit twice.
      startValue = SliderValue();
    }
  };
  auto tracking = std::make_shared<Tracking>();
  tracking->slider = slider.weak_from_this();
  tracking->startValue = slider.value();
  tracking->onCommit = std::move(onCommit);
  // Both scheduled items live with the row (its scheduler owns them) and are re-armed, not made anew.
  tracking->poll = &row.Execute([weak = std::weak_ptr<Tracking>(tracking)] {
    // The scheduled items outlast the tracking, so they hold it weakly and do nothing once it is
    // gone.
    const auto t = weak.lock();
    // Polls the button itself, so a release counts wherever the pointer is by then, even off the
    // row.
    if (!t || engine::Input::GetMouseButton(0)) return;
    t->poll->Pause();
    t->CommitCheck();
  });
  tracking->poll->Every(0);
  tracking->poll->Pause();
  tracking->commitLater = &row.Execute([weak = std::weak_ptr<Tracking>(tracking)] {
    if (const auto t = weak.lock()) t->CommitCheck();
  });
  // Paused at once, so the check waits until a focus-out schedules it.
  tracking->commitLater->Pause();

  const engine::CallbackId down = row.RegisterCallback<engine::PointerDownEvent>(
      [tracking](engine::PointerDownEvent&) {
        // Runs in the trickle-down phase, before the press reaches the slider, so the start value
        // is the one from before the press moves it.
        tracking->startValue = tracking->SliderValue();
        tracking->poll->Pause();
        tracking->poll->Resume();
      },
      engine::TrickleDown::TrickleDown);
  const engine::CallbackId focusIn = field.RegisterCallback<engine::FocusInEvent>(
      [tracking](engine::FocusInEvent&) { tracking->startValue = tracking->SliderValue(); });
  // After the field has applied the typed value: the next update.
  const engine::CallbackId focusOut =
      field.RegisterCallback<engine::FocusOutEvent>([tracking](engine::FocusOutEvent&) { tracking->commitLater->ExecuteLater(0); });

  // Holds row and field weakly and can run after either is destroyed. The scheduled items are
  // touched only while the row is alive, since they go with it.
  return [tracking, rowRef = row.weak_from_this(), fieldRef = field.weak_from_this(), down, focusIn, focusOut] {
    if (const auto r = rowRef.lock()) {
      tracking->poll->Pause();
      tracking->commitLater->Pause();
      r->UnregisterCallback(down);
    }
    if (const auto f = fieldRef.lock()) {
      f->UnregisterCallback(focusIn);
      f->UnregisterCallback(focusOut);
    }
  };
}

}  // namespace appweave::ui
