#pragma once
// One scroll bar of a ScrollView: a value over [0, highValue] (the view's scroll offset along the
// bar's direction) that a press and drag on the bar sets from the pointer (pointer captured while
// dragging). A change of value sends ChangeEvent<float> to the bar. Inside it a thumb (class
// "scroller__thumb") spans the view's share of its content and stands where the value puts it, so
// a sheet that gives the thumb a fill shows how much is in view and where. Neither draws anything
// of its own: style sheets give them their look, and may hide them (class "scroller"). The view
// keeps the bar out of the layout (display none) while its content does not overflow along it.

#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

enum class ScrollerDirection { Vertical, Horizontal };

class Scroller : public VisualElement {
 public:
  explicit Scroller(ScrollerDirection direction);
  std::string_view typeName() const override { return "Scroller"; }
  ScrollerDirection direction() const { return direction_; }

  float value() const { return value_; }
  float highValue() const { return highValue_; }
  // Clamped to [0, highValue]; sends ChangeEvent<float> when the value changes.
  void SetValue(float v);
  // A new top of the range; the value is clamped into it without notification.
  void SetHighValue(float v);
  // The share of the content the view shows, in (0, 1] (others are clamped): the thumb's length
  // along the bar.
  void SetViewFraction(float fraction);
  float viewFraction() const { return viewFraction_; }
  VisualElement& thumb() { return *thumb_; }
  CallbackId RegisterValueChangedCallback(std::function<void(ChangeEvent<float>&)> callback) {
    return RegisterCallback<ChangeEvent<float>>(std::move(callback));
  }

  // The class every scroll bar carries, and the one of each direction.
  static constexpr std::string_view kClass = "scroller";
  static constexpr std::string_view kVerticalClass = "scroller--vertical";
  static constexpr std::string_view kHorizontalClass = "scroller--horizontal";
  static constexpr std::string_view kThumbClass = "scroller__thumb";

 private:
  float Clamp(float v) const;
  void SetFromPointer(Vector2 panelPoint);
  void PlaceThumb();
  ScrollerDirection direction_;
  VisualElement* thumb_ = nullptr;
  float viewFraction_ = 1.0f;
  float value_ = 0;
  float highValue_ = 0;
  bool dragging_ = false;
};

}  // namespace engine
