/*
 * Prepares a panel's document and supplies the element operations that panels call. Start, a later
 * enable and Reinitialize all go through RestartDocumentRoutine, which stops the panel's
 * coroutines and starts one routine that waits a frame, rewrites the texts and then calls
 * OnDocumentReady. The element operations are static and keep nothing in the panel: what they must
 * remember, such as an added click action or a pending choice, lives on the element or in its
 * callbacks. The list forms check the whole list before they touch an element.
 */
#include "app/ui/framework/UiPanelBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/foundation/Errors.h"
#include "app/ui/framework/seams/UiEventHooks.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextInputField.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

// What OnClick keeps on an element: the id of the action it added, and where (a button's own
// clickable, or a click-event callback on any other element).
struct ClickSlot {
  // Tells which registry the id came from; the id can only be removed through that same one.
  bool onButtonClickable = false;
  int id = 0;
};

void RemoveClickAction(VisualElement& element) {
  std::any* held = element.GetProperty(UiTexts::kClickActionProperty);
  if (held == nullptr) return;
  // The slot is copied out because the property is cleared below. The key must hold nothing but a
  // ClickSlot: any_cast throws std::bad_any_cast for another type.
  const ClickSlot slot = std::any_cast<ClickSlot>(*held);
  if (slot.onButtonClickable) {
    // The unchecked cast holds because SetClickAction sets the flag only after its dynamic_cast to
    // Button succeeded on this same element.
    static_cast<engine::Button&>(element).clickable().RemoveClicked(slot.id);
  } else {
    element.UnregisterCallback(slot.id);
  }
  // With the slot gone, a second call returns early instead of removing the same id again.
  element.ClearProperty(UiTexts::kClickActionProperty);
}

void SetClickAction(VisualElement& element, std::function<void()> action) {
  // Must come before the new slot is stored: storing first would lose the old id, and the old
  // action would keep running beside the new one.
  RemoveClickAction(element);
  ClickSlot slot;
  if (auto* button = dynamic_cast<engine::Button*>(&element)) {
    slot.onButtonClickable = true;
    slot.id = button->clickable().AddClicked(std::move(action));
  } else {
    slot.id = element.RegisterCallback<engine::ClickEvent>([run = std::move(action)](engine::ClickEvent& e) {
      if (e.button == 0) run();
    });
  }
  element.SetProperty(UiTexts::kClickActionProperty, slot);
}

// The document root an element belongs to: its nearest ancestor that a UI document made (it
// carries "document-root"), else its topmost ancestor.
VisualElement& DocumentRootOf(VisualElement& element) {
  // The class is tested before each step up, so an element that carries it is returned itself, as
  // is one without a parent.
  VisualElement* e = &element;
  while (e->parent() != nullptr && !e->ClassListContains("document-root")) e = e->parent();
  return *e;
}

void ApplyPlaceholders(VisualElement& root, engine::TextElement& text) {
  // The colours come from root, not from the text element. The text is set only when a token was
  // really replaced, so other texts are left untouched.
  std::string replaced = UiPanelBase::ReplacePlaceholders(root, text.text());
  if (replaced != text.text()) text.SetText(std::move(replaced));
}

template <class F>
void ForEachListed(std::initializer_list<VisualElement*> elements, F&& apply) {
  // A separate pass first, so that a null late in the list throws before any earlier element has
  // been changed.
  for (VisualElement* e : elements) {
    if (e == nullptr) throw ArgumentMissingError("UiPanelBase: an element of the list is missing");
  }
  for (VisualElement* e : elements) apply(*e);
}

}  // namespace

UiPanelBase::UiPanelBase()
    : OnceFlagA(std::string(UiTexts::kOnceFlagKeyA), false),
      OnceFlagB(std::string(UiTexts::kOnceFlagKeyB), false),
      OnceFlagC(std::string(UiTexts::kOnceFlagKeyC), false),
      OnceFlagD(std::string(UiTexts::kOnceFlagKeyD), false) {}

UiPanelBase::~UiPanelBase() = default;

// ---- lifecycle ----

void UiPanelBase::Start() {
  RestartDocumentRoutine();
  // From now on each OnEnable prepares the document again.
  started_ = true;
}

void UiPanelBase::OnEnable() {
  // The first enable comes before Start, which prepares the document itself.
  if (started_) RestartDocumentRoutine();
}

void UiPanelBase::Reinitialize() {
  // A fresh tree: OnDocumentReady binds again, and what it bound to the old elements (value and
  // click callbacks) goes with them instead of running twice.
  if (const engine::Ref<engine::UIDocument> document = GetDocument(*this); document && document->enabled()) {
    document->SetEnabled(false);
    document->SetEnabled(true);
  }
  // Runs even when there was no enabled document to rebuild; if there is still no root a frame
  // later, GetRootElement throws inside the routine.
  RestartDocumentRoutine();
}

void UiPanelBase::RestartDocumentRoutine() {
  // Also stops a preparation still waiting for its frame, so two quick restarts bind once. The
  // panel's other coroutines end too; those it still needs must be started again, for instance
  // from OnDocumentReady.
  StopAllCoroutines();
  StartCoroutine(PrepareDocumentRoutine(this));
}

engine::IEnumerator UiPanelBase::PrepareDocumentRoutine(UiPanelBase* panel) {
  // The document's tree is built during the first frame.
  co_yield nullptr;
  VisualElement& root = GetRootElement(*panel);
  UiEventHooks::InstallOnce(root);
  for (engine::TextElement* text : root.Query<engine::TextElement>()) {
    // A field's edit text is the user's, not a document text.
    if (dynamic_cast<engine::TextInputElement*>(text) != nullptr) continue;
    ApplyPlaceholders(root, *text);
  }
  // Last, so that panels bind to a tree whose hooks are installed and whose texts already carry
  // their colours.
  panel->OnDocumentReady();
}

// ---- lookup ----

engine::Ref<engine::UIDocument> UiPanelBase::GetDocument(const engine::Component& component) {
  return component.GetComponent<engine::UIDocument>();
}

VisualElement& UiPanelBase::GetRootElement(const engine::Component& component) {
  const engine::Ref<engine::UIDocument> document = GetDocument(component);
  if (!document || document->rootVisualElement() == nullptr) {
    throw ArgumentMissingError("UiPanelBase: the scene object \"" + component.gameObject()->name() +
                               "\" has no enabled UI document");
  }
  return *document->rootVisualElement();
}

// ---- texts ----

std::string UiPanelBase::FormatColorHex(engine::Color color) {
  const float channels[4] = {color.r, color.g, color.b, color.a};
  char out[9];
  for (int i = 0; i < 4; ++i) {
    // NaN reads as 0; halves go to the even integer (127.5 -> 128).
    const float scaled = std::isnan(channels[i]) ? 0.0f : std::nearbyint(channels[i] * 255.0f);
    // Clamped before the cast, since converting a float outside the range of int is undefined.
    const int value = static_cast<int>(std::clamp(scaled, 0.0f, 255.0f));
    // Writes two digits and a terminator, which the next channel overwrites; the last terminator
    // lands in out[8]. Example: (1, 0.5, 0, 1) gives FF, 80, 00, FF, so "FF8000FF".
    std::snprintf(out + 2 * i, 3, "%02X", value);
  }
  return std::string(out, 8);
}

std::string UiPanelBase::ReplacePlaceholders(VisualElement& styleSource, std::string_view text) {
  std::string acc(text);
  std::string token;
  for (const UiTexts::PlaceholderEntry& entry : UiTexts::kPlaceholders) {
    token.assign(UiTexts::kPlaceholderOpen).append(entry.Key).append(UiTexts::kPlaceholderClose);
    std::size_t at = acc.find(token);
    if (at == std::string::npos) continue;
    engine::Color color(0, 0, 0, 0);
    // The reset makes the fallback 00000000 whatever a failed lookup left in color.
    if (!styleSource.TryGetCustomValue(entry.Property, color)) color = engine::Color(0, 0, 0, 0);
    const std::string tag = std::string(UiTexts::kColorTagOpen) + FormatColorHex(color) +
                            std::string(UiTexts::kPlaceholderClose);
    while (at != std::string::npos) {
      acc.replace(at, token.size(), tag);
      // Continues behind the inserted tag, so the loop ends even if a tag contained its own token.
      // Later table entries do search the whole result, earlier tags included.
      at = acc.find(token, at + tag.size());
    }
  }
  return acc;
}

void UiPanelBase::ApplyPlaceholdersTo(engine::TextElement& textElement) {
  ApplyPlaceholders(DocumentRootOf(textElement), textElement);
}

// ---- show and hide ----

VisualElement& UiPanelBase::Require(VisualElement* element, std::string_view what) {
  if (element == nullptr) throw engine::NullReferenceException("UI element missing: " + std::string(what));
  return *element;
}

void UiPanelBase::Show(VisualElement& element) { element.style().SetDisplay(engine::DisplayStyle::Flex); }
void UiPanelBase::Show(std::initializer_list<VisualElement*> elements) {
  ForEachListed(elements, [](VisualElement& e) { Show(e); });
}
void UiPanelBase::Hide(VisualElement& element) { element.style().SetDisplay(engine::DisplayStyle::None); }
void UiPanelBase::Hide(std::initializer_list<VisualElement*> elements) {
  ForEachListed(elements, [](VisualElement& e) { Hide(e); });
}
void UiPanelBase::SetShown(bool shown, VisualElement& element) {
  if (shown) {
    Show(element);
  } else {
    Hide(element);
  }
}
void UiPanelBase::SetShown(bool shown, std::initializer_list<VisualElement*> elements) {
  ForEachListed(elements, [shown](VisualElement& e) { SetShown(shown, e); });
}

bool UiPanelBase::IsShown(VisualElement& element) {
  return element.resolvedStyle().display() == engine::DisplayStyle::Flex;
}

void UiPanelBase::ShowExclusive(VisualElement& element) {
  VisualElement* parent = element.parent();
  if (parent == nullptr) {
    throw ArgumentMissingError("UiPanelBase.ShowExclusive: element \"" + element.name() + "\" has no parent");
  }
  // Every sibling is hidden, whatever its role, so the parent should hold nothing but the
  // alternatives.
  for (const auto& child : parent->Children()) SetShown(child.get() == &element, *child);
}

// ---- clicks and choices ----

void UiPanelBase::OnClick(VisualElement& element, std::function<void()> action) {
  SetClickAction(element, std::move(action));
}

void UiPanelBase::OnClickOnce(VisualElement& element, std::function<void()> action) {
  // Shared because std::function may copy the callback: all copies must see the same action used
  // up.
  auto pending = std::make_shared<std::function<void()>>(std::move(action));
  SetClickAction(element, [pending] {
    // The action is taken out before it runs. A click raised while it runs finds the empty
    // replacement, and an action that binds the element anew does not destroy the function being
    // executed.
    const std::function<void()> run = std::move(*pending);
    *pending = [] {};
    if (run) run();
  });
}

std::shared_ptr<AsyncResult<VisualElement*>> UiPanelBase::WaitForChoice(std::initializer_list<VisualElement*> elements) {
  // The callbacks share the wait; the first click unregisters all of them, which frees it.
  struct Wait {
    // Weak, because the callbacks on the elements own the Wait; strong references back would form
    // a cycle.
    std::vector<std::pair<std::weak_ptr<VisualElement>, engine::CallbackId>> registered;
    std::shared_ptr<AsyncResult<VisualElement*>> result = std::make_shared<AsyncResult<VisualElement*>>();
  };
  // Does nothing but the null check, so a bad list throws before any callback is registered.
  ForEachListed(elements, [](VisualElement&) {});
  auto wait = std::make_shared<Wait>();
  for (VisualElement* element : elements) {
    const engine::CallbackId id = element->RegisterCallback<engine::ClickEvent>([wait, element](engine::ClickEvent& e) {
      // IsDone also covers one click that reaches two listed elements, such as a child and its
      // ancestor: the first callback wins.
      if (e.button != 0 || wait->result->IsDone()) return;
      for (auto& [registeredOn, registeredId] : wait->registered) {
        if (const auto alive = registeredOn.lock()) alive->UnregisterCallback(registeredId);
      }
      // Set after the unregistering, so whoever sees the result done can wait on the same elements
      // again without old callbacks in the way.
      wait->result->SetResult(element);
    });
    wait->registered.emplace_back(element->weak_from_this(), id);
  }
  // For an empty list no callback exists, so nothing here completes the result.
  return wait->result;
}

// ---- focus and tree ----

namespace {
// Accepts null, which gives false; FocusInClass relies on this when nothing has the focus.
bool ChainHasScopeClass(const VisualElement* element) {
  for (const VisualElement* e = element; e != nullptr; e = e->parent()) {
    if (e->ClassListContains(UiTexts::kFocusScopeClass)) return true;
  }
  return false;
}
}  // namespace

bool UiPanelBase::FocusInClass(VisualElement& root) {
  engine::Panel* panel = root.panel();
  return panel != nullptr && ChainHasScopeClass(panel->focusedElement());
}

bool UiPanelBase::HasAncestorWithClass(VisualElement& element) { return ChainHasScopeClass(&element); }

void UiPanelBase::BlurFocused(VisualElement& root) {
  engine::Panel* panel = root.panel();
  if (panel != nullptr && panel->focusedElement() != nullptr) panel->SetFocus(nullptr);
}

std::vector<std::int32_t> UiPanelBase::GetElementPath(const VisualElement& element) {
  std::vector<std::int32_t> path;
  for (const VisualElement* e = &element; e->parent() != nullptr; e = e->parent()) {
    // Collected from the element upwards, then reversed. The third child of the root's second
    // child pushes 2, then 1, and returns {1, 2}.
    path.push_back(e->parent()->HierarchyIndexOf(*e));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void UiPanelBase::CycleNumberedClasses(VisualElement& element, bool active) {
  static const std::array<std::string, 3> kNames = {std::string(UiTexts::kNumberedClassPrefix) + "0",
                                                    std::string(UiTexts::kNumberedClassPrefix) + "1",
                                                    std::string(UiTexts::kNumberedClassPrefix) + "2"};
  // The floor is taken in single precision, as the phase has always been computed.
  const std::int32_t steps = static_cast<std::int32_t>(std::floor(engine::Time::time() / 0.2f));
  // The second modulo keeps the phase in 0..2 for negative steps too: -1 gives 2. At 0.5 s there
  // are 2 steps and phase 2; at 0.7 s there are 3 and phase 0.
  const std::int32_t phase = ((steps % 3) + 3) % 3;
  for (std::int32_t i = 0; i < 3; ++i) element.EnableInClassList(kNames[static_cast<std::size_t>(i)], active && i == phase);
}

// ---- collections ----

void UiPanelBase::PostRemoval(std::size_t removed, std::string_view typeName, std::string_view singleName) {
  // RemoveItems passes 0 only for an empty selection; when items were given but target held none
  // of them, it posts nothing. singleName is read only for a count of one, so the other calls
  // leave it empty.
  if (removed == 0) {
    appweave::MessageQueue::Post(UiTexts::kNothingSelected, MessageKind::Warning);
  } else if (removed == 1) {
    // A name is the user's text: shown literally, never as markup.
    appweave::MessageQueue::Post(TextUtil::Wrap(singleName) + std::string(UiTexts::kRemovedOneSuffix),
                                 MessageKind::Success);
  } else {
    appweave::MessageQueue::Post(std::to_string(removed) + " " + std::string(typeName) + std::string(UiTexts::kRemovedCountSuffix),
                                 MessageKind::Success);
  }
}

}  // namespace appweave::ui
