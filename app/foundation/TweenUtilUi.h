// The UI members of the application's UI and animation utility library: immediate-mode GUI
// helpers, screen and canvas geometry, canvas UI event helpers (listeners, click waits,
// click-to-edit, hide on outside click, toggle binding) and child lists. The tweens live in
// TweenUtil, which builds on this class.
//
// Routines are returned unstarted; the caller starts them on a host behaviour. Main thread only.
// A missing required object throws engine::NullReferenceException (through engine::Ref), except
// GetWorldCornersChecked, which logs an error and returns an empty array.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/ValueCell.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/gui/Button.h"
#include "platform/engine/gui/GUIStyle.h"
#include "platform/engine/gui/RectTransform.h"
#include "platform/engine/gui/TMP_InputField.h"
#include "platform/engine/gui/Toggle.h"
#include "platform/engine/gui/UiEvent.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class TweenUtilUi {
 public:
  TweenUtilUi() = delete;

  // ---- immediate-mode GUI (call from the GUI pass) ----

  // The skin style that ColoredButton copies.
  static constexpr std::string_view kColoredButtonStyle = "button";

  // GUI background colour = colour.
  static void SetGuiBackground(engine::Color colour);
  // GUI background colour = white.
  static void ResetGuiBackground();
  // A new default style whose normal and hover text colour is colour.
  static engine::GUIStyle CreateTextStyle(engine::Color colour);
  // A laid-out button: a copy of the skin's button style with the text colour and centred text,
  // drawn over the background colour; the background colour is white afterwards, whatever it was
  // before. True in the GUI pass in which the button was clicked.
  static bool ColoredButton(std::string_view text, engine::Color background,
                            engine::Color textColour);
  // The same with the layout options fixed width, then fixed height (pixels).
  static bool ColoredButton(std::string_view text, engine::Color background,
                            engine::Color textColour, float width, float height);

  // ---- geometry ----

  // (x·W, y·H, width·W, height·H), W and H the screen size in pixels.
  static engine::Rect NormalizedToScreenRect(float x, float y, float width, float height);
  // The four world corners: bottom-left, top-left, top-right, bottom-right.
  static std::vector<engine::Vector3> GetWorldCorners(const engine::Ref<engine::RectTransform>& rect);
  // As GetWorldCorners; a missing rectangle logs one error and gives an empty array.
  static std::vector<engine::Vector3> GetWorldCornersChecked(
      const engine::Ref<engine::RectTransform>& rect);
  // Places the component's element at a screen point (converted into its parent rectangle's
  // space, no camera); changes nothing when the conversion fails.
  static void PlaceAtScreenPoint(const engine::Ref<engine::Component>& component,
                                 engine::Vector2 screenPoint);
  // anchoredPosition = the parent rectangle's far corner (x + width, y + height).
  static void AnchorToParentMax(const engine::Ref<engine::Component>& component);

  // ---- UI events ----

  // The game object of the frontmost UI raycast hit at the mouse position, or missing.
  static engine::Ref<engine::GameObject> GetUiObjectUnderPointer();
  // Removes every run-time listener of the event, then adds one that calls action.
  static void SetOnlyListener(engine::UiEvent<>& event, std::function<void()> action);
  // The same for an event that passes a value; the listener passes it on. `action` is any
  // callable taking a T.
  template <class T, class F>
  static void SetOnlyListener(engine::UiEvent<T>& event, F action) {
    event.RemoveAllListeners();
    event.AddListener([action = std::move(action)](T value) { action(value); });
  }
  // A cell of false that the button's next click sets to true; the listener then removes itself.
  static std::shared_ptr<ValueCell<bool>> ListenOnce(const engine::Ref<engine::canvas::Button>& button);
  // Routine: at its first step listens once to the button, then waits until the click; ends at
  // the step after a click that came after its first step.
  static engine::IEnumerator WaitForClick(engine::Ref<engine::canvas::Button> button);
  // Shows the button and hides the field; a click swaps them and starts editing `text` (always
  // the text given here); ending the edit swaps them back and calls commit with the edited text.
  static void ClickToEdit(const engine::Ref<engine::canvas::Button>& button,
                          const engine::Ref<engine::TMP_InputField>& field, std::string text,
                          std::function<void(const std::string&)> commit);
  // Routine: each frame, a press of mouse button 0, 1 or 2 whose UI hits are all outside the
  // component's rectangle (or that hits nothing) deactivates that rectangle's object. Ends once
  // the rectangle is hidden or destroyed.
  static engine::IEnumerator HideOnClickOutside(engine::Ref<engine::Component> component);
  // Routine that never ends by itself: keeps the toggle showing getter() and passes the toggle's
  // changes to setter.
  static engine::IEnumerator BindToggle(engine::Ref<engine::canvas::Toggle> toggle,
                                        std::function<bool()> getter,
                                        std::function<void(bool)> setter);

  // ---- transforms ----

  // The child transforms of the component's transform, in sibling order.
  static std::vector<engine::Ref<engine::Transform>> GetChildren(
      const engine::Ref<engine::Component>& component);
  // Activates t's object and deactivates each of its siblings (t's parent must exist).
  static void ShowOnlyAmongSiblings(const engine::Ref<engine::Transform>& t);
};

}  // namespace appweave
