/*
 * Draws tinted immediate-mode buttons, converts between screen and canvas coordinates, and ties
 * canvas controls to callbacks and to routines that advance with the frames. The class holds no
 * data: what must outlast a call lives in listener captures, in shared cells or in a suspended
 * routine. Pointer queries share one raycast, used both for picking an object and for noticing
 * presses outside a panel. Click waiting is built on the one-shot listener, and click-to-edit on
 * replacing all listeners of an event, so using both on one button lets the second discard a
 * pending wait of the first.
 */
#include "app/foundation/TweenUtilUi.h"

#include <array>

#include "platform/engine/gui/EventSystem.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/gui/GUILayout.h"
#include "platform/engine/gui/RectTransformUtility.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Screen.h"

namespace appweave {
namespace {

using engine::Ref;

// Listeners keep only weak links to the controls they belong to, so a control and its own
// listener never keep each other alive.
template <class T>
std::weak_ptr<T> Weak(const Ref<T>& ref) {
  return std::weak_ptr<T>(ref.shared());
}
// Gives a missing Ref once the control is gone, so a listener that dereferences the result throws
// NullReferenceException instead of reaching a dead object.
template <class T>
Ref<T> Lock(const std::weak_ptr<T>& weak) {
  return Ref<T>(weak.lock());
}

// Every UI element under the mouse pointer, frontmost first.
std::vector<engine::RaycastResult> RaycastUnderPointer() {
  const Ref<engine::EventSystem> system = engine::EventSystem::current();
  engine::PointerEventData data(system);
  const engine::Vector3 mouse = engine::Input::mousePosition();
  // The mouse position has three components; the event data takes only x and y, in screen pixels.
  data.position = {mouse.x, mouse.y};
  std::vector<engine::RaycastResult> results;
  system->RaycastAll(data, results);
  return results;
}

bool ColoredButtonWith(std::string_view text, engine::Color background, engine::Color textColour,
                       std::initializer_list<engine::GUILayoutOption> options) {
  // The style is a local copy, so the text colour and alignment set below stay out of the skin
  // that other buttons use.
  engine::GUIStyle style = engine::GUI::skin().GetStyle(TweenUtilUi::kColoredButtonStyle);
  style.normal.textColor = textColour;
  style.alignment = engine::TextAnchor::MiddleCenter;
  // The background colour is global GUI state read while drawing, so it has to be set before the
  // button call and put back after it; the click result is held in between.
  engine::GUI::SetBackgroundColor(background);
  const bool clicked = engine::GUILayout::Button(text, style, options);
  engine::GUI::SetBackgroundColor(engine::Color::white);
  return clicked;
}

}  // namespace

void TweenUtilUi::SetGuiBackground(engine::Color colour) { engine::GUI::SetBackgroundColor(colour); }

void TweenUtilUi::ResetGuiBackground() { engine::GUI::SetBackgroundColor(engine::Color::white); }

engine::GUIStyle TweenUtilUi::CreateTextStyle(engine::Color colour) {
  engine::GUIStyle style;
  style.normal.textColor = colour;
  style.hover.textColor = colour;
  return style;
}

bool TweenUtilUi::ColoredButton(std::string_view text, engine::Color background,
                                engine::Color textColour) {
  return ColoredButtonWith(text, background, textColour, {});
}

bool TweenUtilUi::ColoredButton(std::string_view text, engine::Color background,
                                engine::Color textColour, float width, float height) {
  return ColoredButtonWith(text, background, textColour,
                           {engine::GUILayout::Width(width), engine::GUILayout::Height(height)});
}

// Scales fractions of the screen to pixels: on a 1920 x 1080 screen, (0.25, 0.5, 0.5, 0.25) gives
// (480, 540, 960, 270). Values outside 0 to 1 are not clamped.
engine::Rect TweenUtilUi::NormalizedToScreenRect(float x, float y, float width, float height) {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  return {x * w, y * h, width * w, height * h};
}

std::vector<engine::Vector3> TweenUtilUi::GetWorldCorners(const Ref<engine::RectTransform>& rect) {
  std::array<engine::Vector3, 4> corners;
  rect->GetWorldCorners(corners);
  return {corners.begin(), corners.end()};
}

std::vector<engine::Vector3> TweenUtilUi::GetWorldCornersChecked(
    const Ref<engine::RectTransform>& rect) {
  if (!rect) {
    engine::Debug::LogError("GetWorldCorners: the rectangle transform is missing");
    return {};
  }
  return GetWorldCorners(rect);
}

void TweenUtilUi::PlaceAtScreenPoint(const Ref<engine::Component>& component,
                                     engine::Vector2 screenPoint) {
  const Ref<engine::RectTransform> self = component->GetComponent<engine::RectTransform>();
  const Ref<engine::RectTransform> parent =
      component->transform()->parent()->GetComponent<engine::RectTransform>();
  engine::Vector2 local;
  if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screenPoint, nullptr,
                                                                       local)) {
    self->SetAnchoredPosition(local);
  }
}

// The rectangle's own origin counts: a parent rect with x = -100, y = -50, width 200 and height
// 100 gives the position (100, 50), not (200, 100).
void TweenUtilUi::AnchorToParentMax(const Ref<engine::Component>& component) {
  const Ref<engine::RectTransform> self = component->GetComponent<engine::RectTransform>();
  const engine::Rect r =
      component->transform()->parent()->GetComponent<engine::RectTransform>()->rect();
  self->SetAnchoredPosition({r.x + r.width, r.y + r.height});
}

Ref<engine::GameObject> TweenUtilUi::GetUiObjectUnderPointer() {
  const std::vector<engine::RaycastResult> results = RaycastUnderPointer();
  if (results.empty()) return Ref<engine::GameObject>();
  return results.front().gameObject;
}

// Clearing comes first, since the other order would remove the new listener too. It also drops
// listeners that other code added at run time, including one from ListenOnce.
void TweenUtilUi::SetOnlyListener(engine::UiEvent<>& event, std::function<void()> action) {
  event.RemoveAllListeners();
  event.AddListener([action = std::move(action)] { action(); });
}

std::shared_ptr<ValueCell<bool>> TweenUtilUi::ListenOnce(const Ref<engine::canvas::Button>& button) {
  auto cell = std::make_shared<ValueCell<bool>>(false);
  // The id is known only after AddListener returns, yet the listener needs it to remove itself.
  // Sharing it lets the closure be created first and read the final value at click time.
  auto id = std::make_shared<engine::UiEvent<>::ListenerId>(0);
  const std::weak_ptr<engine::canvas::Button> weak = Weak(button);
  *id = button->onClick().AddListener([cell, id, weak] {
    cell->Value = true;
    // The cell is already set at this point, so a waiter sees the click even if the button can no
    // longer be locked.
    if (const auto b = weak.lock()) b->onClick().RemoveListener(*id);
  });
  return cell;
}

engine::IEnumerator TweenUtilUi::WaitForClick(Ref<engine::canvas::Button> button) {
  // Runs at the routine's first step, not when WaitForClick is called, so earlier clicks are not
  // counted.
  const std::shared_ptr<ValueCell<bool>> cell = ListenOnce(button);
  // A named wait: temporaries inside a co_yield expression are mishandled by some compilers.
  const engine::WaitUntil clicked{[cell] { return cell->Value; }};
  co_yield clicked;
}

void TweenUtilUi::ClickToEdit(const Ref<engine::canvas::Button>& button,
                              const Ref<engine::TMP_InputField>& field, std::string text,
                              std::function<void(const std::string&)> commit) {
  button->gameObject()->SetActive(true);
  field->gameObject()->SetActive(false);
  const std::weak_ptr<engine::canvas::Button> weakButton = Weak(button);
  const std::weak_ptr<engine::TMP_InputField> weakField = Weak(field);
  SetOnlyListener(button->onClick(), [weakButton, weakField, text = std::move(text)] {
    const Ref<engine::canvas::Button> b = Lock(weakButton);
    const Ref<engine::TMP_InputField> f = Lock(weakField);
    b->gameObject()->SetActive(false);
    // The field is activated before it receives text and focus, because an inactive input field
    // cannot start editing.
    f->gameObject()->SetActive(true);
    f->SetText(text);
    f->Select();
    f->ActivateInputField();
  });
  SetOnlyListener<const std::string&>(
      field->onEndEdit(),
      [weakButton, weakField, commit = std::move(commit)](const std::string& edited) {
        // The controls are swapped back before commit runs, so the callback already finds the
        // button shown and the field hidden.
        Lock(weakField)->gameObject()->SetActive(false);
        Lock(weakButton)->gameObject()->SetActive(true);
        commit(edited);
      });
}

engine::IEnumerator TweenUtilUi::HideOnClickOutside(Ref<engine::Component> component) {
  const Ref<engine::RectTransform> panel = component->GetComponent<engine::RectTransform>();
  for (;;) {
    // Checked at the start of each step, so a panel hidden below ends the routine one step later.
    // activeSelf is the object's own flag: hiding only an ancestor does not end the routine.
    if (!panel || !panel->gameObject()->activeSelf()) co_return;
    if (engine::Input::GetMouseButtonDown(0) || engine::Input::GetMouseButtonDown(1) ||
        engine::Input::GetMouseButtonDown(2)) {
      bool inside = false;
      for (const auto& hit : RaycastUnderPointer()) {
        // Inside is decided by hierarchy, not by area: a hit on a descendant drawn beyond the
        // panel's edges still counts as inside, while an unrelated element lying over the panel
        // does not.
        if (hit.gameObject && hit.gameObject->transform()->IsChildOf(panel->transform())) {
          inside = true;
          break;
        }
      }
      if (!inside) panel->gameObject()->SetActive(false);
    }
    // A button press is reported only during the frame it happens in, so the loop has to look
    // every frame.
    co_yield nullptr;
  }
}

engine::IEnumerator TweenUtilUi::BindToggle(Ref<engine::canvas::Toggle> toggle,
                                            std::function<bool()> getter,
                                            std::function<void(bool)> setter) {
  // Added once, ahead of the loop, so later rounds do not stack up further setter calls. The
  // routine never removes it, so the listener outlives a stopped routine.
  toggle->onValueChanged().AddListener([setter](bool state) { setter(state); });
  for (;;) {
    const bool v = getter();
    toggle->SetIsOn(v);
    // Waits for the source to differ from the value last shown: with v = false, the wait ends once
    // getter() returns true, and the next round shows true. The getter is polled repeatedly, so it
    // should be cheap and free of side effects.
    const engine::WaitUntil changed{[getter, v] { return getter() != v; }};
    co_yield changed;
  }
}

std::vector<Ref<engine::Transform>> TweenUtilUi::GetChildren(const Ref<engine::Component>& component) {
  const Ref<engine::Transform> t = component->transform();
  std::vector<Ref<engine::Transform>> out;
  out.reserve(static_cast<std::size_t>(t->childCount()));
  for (int i = 0; i < t->childCount(); ++i) out.push_back(t->GetChild(i));
  return out;
}

void TweenUtilUi::ShowOnlyAmongSiblings(const Ref<engine::Transform>& t) {
  const Ref<engine::Transform> parent = t->parent();
  // Loops over a list taken beforehand, so activation callbacks that add or reorder children do
  // not disturb the iteration. With siblings A, B, C and t = B, the calls are false, true, false,
  // in that order.
  for (const auto& child : GetChildren(parent)) child->gameObject()->SetActive(child == t);
}

}  // namespace appweave
