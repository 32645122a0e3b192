// `UiPanelBase`: the behaviour every panel derives from. It sits on the scene object of its UI
// document; at start (and again when re-enabled) it waits one frame, installs the shared event
// hooks on the document's root, replaces the colour placeholders of every text and calls
// OnDocumentReady, where the panel binds its elements.
//
// Its static operations are plain functions of elements that every panel, page and control uses:
// lookup, placeholders, show and hide through the inline display, click actions, choices, focus
// and tree walks, collection removal with a user message (this file and UiPanelBase.cpp); field
// binders (UiPanelBaseBinding.cpp); popup placement, the outside-press routine and the camera
// viewport fit (UiPanelBaseGeometry.cpp); links in texts and fades (UiPanelBaseLinks.cpp).
//
// Elements are passed by reference; the list forms refuse a null element with
// ArgumentMissingError. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/AsyncResult.h"
#include "app/foundation/StoredValue.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/framework/ElementKeyedMap.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {
class Camera;
class RadioButtonGroup;
class Slider;
class TextElement;
class Toggle;
class FloatField;
class Vector3Field;
template <class T>
class BaseField;
}  // namespace engine

namespace appweave::ui {

class UiPanelBase : public engine::MonoBehaviour {
 public:
  // Snapping of a slider row: active only when SnapDistance > 0; a value snaps to the nearest
  // point (after clamping it) at most SnapDistance away, the later of equally near points.
  struct SliderSnapOptions {
    float SnapDistance = 0.0f;
    std::vector<float> SnapPoints;
  };

  // The midpoints of an element's world rectangle (panel units); Extra is always (0, 0).
  struct EdgeMidpoints {
    engine::Vector2 Left;
    engine::Vector2 Top;
    engine::Vector2 Right;
    engine::Vector2 Bottom;
    engine::Vector2 Extra;
  };

  UiPanelBase();
  ~UiPanelBase() override;

  // Persisted once-flags shared by every panel (same keys for every instance).
  StoredBool OnceFlagA;
  StoredBool OnceFlagB;
  StoredBool OnceFlagC;
  StoredBool OnceFlagD;

  // Rebuilds the document's tree, stops the panel's coroutines and prepares the document again.
  void Reinitialize();
  bool started() const { return started_; }

  // ---- element lookup ----
  // The UI document on the component's scene object; missing when there is none.
  static engine::Ref<engine::UIDocument> GetDocument(const engine::Component& component);
  // Its root element. Throws ArgumentMissingError when the object has no (enabled) document.
  static engine::VisualElement& GetRootElement(const engine::Component& component);

  // ---- document texts ----
  // text with every placeholder token of the table replaced (in table order) by the colour tag of
  // the styleSource's custom colour property (00000000 when it is not defined).
  static std::string ReplacePlaceholders(engine::VisualElement& styleSource, std::string_view text);
  // Sets the element's text to ReplacePlaceholders(its document root, its text); the element must
  // be in a tree (its topmost ancestor serves as the root).
  static void ApplyPlaceholdersTo(engine::TextElement& textElement);
  // RRGGBBAA: each channel × 255, rounded half to even, clamped to 0..255.
  static std::string FormatColorHex(engine::Color color);

  // The element, or engine::NullReferenceException naming what is missing.
  static engine::VisualElement& Require(engine::VisualElement* element, std::string_view what);

  // ---- show and hide (inline display flex / none) ----
  static void Show(engine::VisualElement& element);
  static void Show(std::initializer_list<engine::VisualElement*> elements);
  static void Hide(engine::VisualElement& element);
  static void Hide(std::initializer_list<engine::VisualElement*> elements);
  static void SetShown(bool shown, engine::VisualElement& element);
  static void SetShown(bool shown, std::initializer_list<engine::VisualElement*> elements);
  // True when the element's resolved display is flex (an inline change reads back at once).
  static bool IsShown(engine::VisualElement& element);
  // Shows the element and hides every other child of its parent. Throws ArgumentMissingError for
  // an element without a parent.
  static void ShowExclusive(engine::VisualElement& element);

  // ---- clicks and choices ----
  // Makes action the element's click action (left-button clicks; Return on a focused button),
  // replacing the one an earlier OnClick or OnClickOnce set, so binding again never doubles it.
  static void OnClick(engine::VisualElement& element, std::function<void()> action);
  // As OnClick, but only the first click runs the action.
  static void OnClickOnce(engine::VisualElement& element, std::function<void()> action);
  // A pending result completed with the first of the elements clicked; that click unregisters the
  // waits from all of them, so later clicks change nothing.
  static std::shared_ptr<AsyncResult<engine::VisualElement*>> WaitForChoice(
      std::initializer_list<engine::VisualElement*> elements);

  // ---- focus and tree walks ----
  // Whether the focused element of root's panel, or one of its ancestors, has kFocusScopeClass.
  static bool FocusInClass(engine::VisualElement& root);
  // Whether the element or one of its ancestors has kFocusScopeClass.
  static bool HasAncestorWithClass(engine::VisualElement& element);
  // Takes the keyboard focus away from the focused element of root's panel (if any).
  static void BlurFocused(engine::VisualElement& root);
  // The element's index among its parent's children at every level, from below the root down to
  // the element (empty for an element without a parent).
  static std::vector<std::int32_t> GetElementPath(const engine::VisualElement& element);
  // Enables the numbered class floor(engine time / 0.2) mod 3 when active, disables the others
  // (all three when not active).
  static void CycleNumberedClasses(engine::VisualElement& element, bool active);

  // ---- collections ----
  // Removes from target those of items it holds (in items' order), posts the outcome (nothing
  // selected: a warning; two or more: "<n> <typeName>s removed"; one: its wrapped name + " removed")
  // and returns the removed items.
  template <class T, class NameOf>
  static std::vector<T> RemoveItems(std::span<const T> items, std::vector<T>& target,
                                    std::string_view typeName, NameOf nameOf);

  // ---- field binding (UiPanelBaseBinding.cpp) ----
  // Replaces the one value-changed callback this panel registered on the field.
  void SetFloatChangedCallback(engine::BaseField<float>& field, std::function<void(float)> callback);
  void SetStringChangedCallback(engine::BaseField<std::string>& field, std::function<void(const std::string&)> callback);
  // User changes of the toggle call setter; a watcher on this panel pushes getter changes into it.
  void BindToggle(engine::Toggle& toggle, std::function<bool()> getter, std::function<void(bool)> setter);
  // User changes call setter; getter changes are pushed without notification.
  void BindFloatField(engine::BaseField<float>& field, std::function<void(float)> setter, std::function<float()> getter);
  void BindVector3Field(engine::BaseField<engine::Vector3>& field, std::function<void(engine::Vector3)> setter,
                        std::function<engine::Vector3()> getter);
  // Sets the choices (unless equal), then binds the selected index like BindFloatField.
  void BindIntField(engine::RadioButtonGroup& field, std::vector<std::string> choices, std::function<void(int)> setter,
                    std::function<int()> getter);
  // Binds the slider row's slider and number field: range [low, high], values clamped, snapped
  // and rounded to 1/precision (not while the number field is being typed in); onChange gets every
  // change and once the initial value. Binding a row again replaces its handlers, focus pair too.
  struct SliderFieldBinding {
    std::string LabelText;
    std::function<void(float)> OnChange;
    const SliderSnapOptions* Snap = nullptr;
    float Value = 0.0f;
    float Low = 0.0f;
    float High = 1.0f;
    float Precision = 100.0f;
  };
  void BindSliderField(engine::VisualElement& row, const SliderFieldBinding& binding);
  static void SetSliderFieldValue(engine::VisualElement& row, float value);
  // The element showing a slider row's label text: the row's own label, else (a row of an older
  // shape) the number field's.
  static engine::Label& SliderRowLabel(engine::VisualElement& row);
  // Shows the fill mark at value's place on the row's slider track.
  static void SetSliderFill(engine::VisualElement& row, float value);
  // Calls onCommit(before, after) once per finished gesture (drag or typed value) that changed the
  // slider; the returned action stops the tracking.
  static std::function<void()> TrackSliderDrag(engine::VisualElement& row, std::function<void(float, float)> onCommit);
  // q(v) of a slider row: clamp, snap, round to 1/precision (halves to even).
  static float QuantizeSliderValue(float value, float low, float high, float precision, const SliderSnapOptions* snap);

  // ---- popups and pointer geometry (UiPanelBaseGeometry.cpp) ----
  // (isLeft, isTop) of a screen point (y up).
  struct ScreenHalf {
    bool IsLeft = false;
    bool IsTop = false;
  };
  static ScreenHalf GetScreenHalf(engine::Vector3 screenPoint);
  // The mouse in the element's local coordinates.
  static engine::Vector2 MouseToPanel(engine::VisualElement& element);
  static EdgeMidpoints GetEdgeMidpoints(engine::VisualElement& element);
  // Shows the popup with one corner at the mouse (opening towards the screen's centre), then
  // starts the outside-press routine on panel and returns it. Throws ArgumentMissingError for a
  // popup without a parent.
  static engine::Coroutine PlacePopupAtMouse(engine::MonoBehaviour& panel, engine::VisualElement& popup);
  // Starts on panel the routine that hides element at a press or wheel turn outside it (a press
  // on something drawn above it keeps it) and ends when the element is hidden.
  static engine::Coroutine RunDeferred(engine::MonoBehaviour& panel, engine::VisualElement& element);
  // Fits the camera's viewport to the element's screen rectangle now and on every geometry change.
  static void FitCameraToElement(engine::VisualElement& element, engine::Camera& camera);

  // ---- links and fades (UiPanelBaseLinks.cpp) ----
  // Hover class on pointer over / out of a link of the text; a link click opens its address.
  static void RegisterSharedHandlers(engine::TextElement& textElement);
  // Resolves the link's id through the web client and opens the address (http or https only).
  static void OnLinkPressed(engine::PointerUpLinkTagEvent& event);
  static engine::IEnumerator OpenLinkRoutine(std::string linkId);
  // Unstarted 0.25 s routines: the background colour (or background-image tint) alpha eases in
  // from 0 to the resolved alpha, or out to 0; the inline value is restored afterwards.
  static engine::IEnumerator FadeInBackground(engine::VisualElement& element);
  static engine::IEnumerator FadeOutBackground(engine::VisualElement& element);
  static engine::IEnumerator FadeInTint(engine::VisualElement& element);
  static engine::IEnumerator FadeOutTint(engine::VisualElement& element);

 protected:
  void Start() override;
  void OnEnable() override;
  // Called once per document preparation, after the texts are prepared; panels bind here.
  virtual void OnDocumentReady() {}

 private:
  static engine::IEnumerator PrepareDocumentRoutine(UiPanelBase* panel);
  void RestartDocumentRoutine();
  // Posts the outcome of RemoveItems: 0 removed means nothing was selected.
  static void PostRemoval(std::size_t removed, std::string_view typeName, std::string_view singleName);

  ElementKeyedMap<engine::CallbackId> stringCallbacks_;
  ElementKeyedMap<engine::CallbackId> floatCallbacks_;
  bool started_ = false;
};

template <class T, class NameOf>
std::vector<T> UiPanelBase::RemoveItems(std::span<const T> items, std::vector<T>& target, std::string_view typeName,
                                        NameOf nameOf) {
  std::vector<T> removed;
  if (items.empty()) {
    PostRemoval(0, typeName, {});
    return removed;
  }
  for (const T& item : items) {
    for (auto it = target.begin(); it != target.end(); ++it) {
      if (*it == item) {
        removed.push_back(*it);
        target.erase(it);
        break;
      }
    }
  }
  if (removed.size() == 1) {
    PostRemoval(1, typeName, nameOf(removed.front()));
  } else if (removed.size() > 1) {
    PostRemoval(removed.size(), typeName, {});
  }
  return removed;
}

}  // namespace appweave::ui
