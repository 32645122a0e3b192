/*
 * Opens dropdown menus inside a host element of the page's document and ties buttons to them.
 * OpenAtMouse and OpenMenuBelow work out a position in host coordinates and pass it to OpenMenu,
 * which prepares the menu and hands it to the menu view. Menus of the manipulator on the
 * document's root reach the same view through the presenter. BindChoiceList supplies a menu
 * factory to BindChoiceButton, which watches a getter for the button's text and opens a menu on
 * each click. The host is looked up again for each opening, so the document must be built by then.
 */
#include "app/ui/framework/ContextMenuPanel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/ControlSheets.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/menukit/MenuKitNames.h"
#include "platform/menukit/MenuView.h"

namespace appweave {

namespace {

engine::StyleData Pixels(float v) { return engine::StyleData::FromLength(engine::Length::Pixels(v)); }

// format with its "{0}" replaced by the label; the bare label for an empty format.
std::string ChoiceText(const std::string& format, const std::string& label) {
  // Only the first placeholder is replaced, so "Size: {0}" with "Large" gives "Size: Large"; a
  // format without one comes back unchanged.
  if (format.empty()) return label;
  std::string text = format;
  const std::size_t at = text.find(UiTexts::kChoiceFormatPlaceholder);
  if (at != std::string::npos) text.replace(at, UiTexts::kChoiceFormatPlaceholder.size(), label);
  return text;
}

// Shared by the value watcher and the click handler, and alive as long as either holds it. The
// button and the panel are plain pointers that it does not keep alive.
struct ChoiceButtonBinding {
  // Marks that no value has been shown yet; a getter that starts at -1 therefore leaves the
  // button's text as it was.
  int lastValue = -1;
  engine::Button* button = nullptr;
  std::string format;
  std::vector<std::string> labels;
  bool openBelow = false;
  ContextMenuPanel* panel = nullptr;
  std::function<engine::DropdownMenu()> menuFactory;
};

}  // namespace

// The host is held weakly, so a presenter that outlives the page's elements does not keep them.
ContextMenuPresenter::ContextMenuPresenter(std::vector<std::shared_ptr<const engine::StyleSheet>> styleSheets,
                                           engine::VisualElement& host)
    : styleSheets_(std::move(styleSheets)), host_(host.weak_from_this()) {}

void ContextMenuPresenter::DisplayMenu(engine::DropdownMenu& menu, engine::Vector2 panelPosition) {
  const auto host = host_.lock();
  // An empty menu or a host that has gone shows nothing and raises no error.
  if (menu.MenuItems().empty() || !host) return;
  menukit::MenuRequest request;
  request.position = host->WorldToLocal(panelPosition);
  request.menu = menu;
  request.styleSheets = styleSheets_;
  request.host = host.get();
  request.anchor = 0;
  menukit::MenuView::Show(std::move(request));
}

// Throws one error for a missing document or root and another for a missing frame or frame extra,
// so callers always get a usable reference.
engine::VisualElement& ContextMenuPanel::GetMenuHost(const engine::Component& component) {
  const engine::Ref<engine::UIDocument> document = component.gameObject()->GetComponent<engine::UIDocument>();
  engine::VisualElement* root = document ? document->rootVisualElement() : nullptr;
  if (root == nullptr) throw engine::NullReferenceException(std::string(UiTexts::kMenuDocumentMissing));
  auto* frame = root->Q<CustomFieldElement>();
  if (frame == nullptr || frame->FrameExtra() == nullptr) throw engine::NullReferenceException(std::string(UiTexts::kMenuHostMissing));
  return *frame->FrameExtra();
}

void ContextMenuPanel::OnEnable() {
  // The base class is enabled first, as the installation below already needs the document's
  // elements.
  ui::UiPanelBase::OnEnable();
  InstallContextMenus();
}

void ContextMenuPanel::InstallContextMenus() {
  // GetMenuHost throws when the document or its root is missing, so the lines below can use both
  // without a check. Each enable replaces the earlier presenter and manipulator.
  presenter_ = std::make_shared<ContextMenuPresenter>(menuStyleSheets, GetMenuHost(*this));
  const engine::Ref<engine::UIDocument> document = gameObject()->GetComponent<engine::UIDocument>();
  manipulator_ = std::make_unique<menukit::ContextMenuManipulator>(presenter_);
  manipulator_->Attach(*document->rootVisualElement());
}

engine::VisualElement* ContextMenuPanel::OpenMenu(engine::DropdownMenu menu, int anchor, engine::Vector2 position) {
  menukit::PrepareForDisplay(menu);
  menukit::MenuRequest request;
  request.position = position;
  request.menu = std::move(menu);
  request.styleSheets = menuStyleSheets;
  request.host = &GetMenuHost(*this);
  request.anchor = anchor;
  // The caller gets a plain pointer for styling or lookup, without ownership.
  return menukit::MenuView::Show(std::move(request)).get();
}

engine::VisualElement* ContextMenuPanel::OpenAtMouse(engine::DropdownMenu menu) {
  const engine::Vector3 m = engine::Input::mousePosition();
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  const bool left = width / 2 > m.x;
  const bool upper = m.y > height / 2;
  // Numbers the screen quarter under the mouse: upper left 0, lower left 1, upper right 2, lower
  // right 3. The mouse's y grows upwards, so on a 1920 by 1080 screen the point (1500, 200) is
  // lower right and gives 3. A point exactly on a middle line counts as right or lower.
  const int anchor = (upper ? 0 : 1) + (left ? 0 : 2);
  engine::VisualElement& host = GetMenuHost(*this);
  engine::Panel* panel = ui::UiPanelBase::Require(&host, "menu host").panel();
  if (panel == nullptr) throw engine::NullReferenceException("the menu host is not on a panel");
  const engine::Vector2 position = host.WorldToLocal(panel->ScreenToPanel(engine::Vector2(m.x, m.y)));
  return OpenMenu(std::move(menu), anchor, position);
}

engine::VisualElement* ContextMenuPanel::OpenMenuBelow(engine::DropdownMenu menu, engine::VisualElement& anchor) {
  engine::VisualElement& host = GetMenuHost(*this);
  // The element's bottom-left corner, taken through world space because the element and the host
  // may have different parents.
  const engine::Vector2 a = host.WorldToLocal(anchor.LocalToWorld(engine::Vector2(0, anchor.layout().height)));
  engine::VisualElement* shown = OpenMenu(std::move(menu), 0, a);
  engine::VisualElement& list = ui::UiPanelBase::Require(shown->Q({}, menukit::kMenuListClass), menukit::kMenuListClass);
  // As wide as the element, and wider where an entry needs it: a fixed width would cut a long
  // entry's text off under a narrow button.
  list.style().Set(engine::StyleProperty::MinWidth, Pixels(anchor.layout().width));
  const engine::Rect c = host.contentRect();
  // Keeps the list from running past the host's bottom: content from 0 to 600 and a corner at 450
  // leave 150. A corner below the content gives 0, not a negative height.
  list.style().Set(engine::StyleProperty::MaxHeight, Pixels(std::max(0.0f, c.y + c.height - a.y)));
  return shown;
}

// Keeps the button's text in step with the getter and opens the factory's menu on a click. The
// returned undo removes the click handler only; the watcher and the added look stay.
ContextMenuPanel::Undo ContextMenuPanel::BindChoiceButton(engine::Button& button, std::string format,
                                                          std::vector<std::string> labels, std::function<int()> getter,
                                                          std::function<engine::DropdownMenu()> menuFactory,
                                                          bool openBelow) {
  // The class also records that the button has been dressed, so binding it again does not add a
  // second mark.
  if (!button.ClassListContains(UiTexts::kChoiceButtonClass)) {
    // A choice reads as a box one opens: its own look and a drop mark, whichever page holds it.
    button.AddToClassList(UiTexts::kChoiceButtonClass);
    auto mark = std::make_shared<engine::VisualElement>();
    mark->AddToClassList(UiTexts::kChoiceButtonMarkClass);
    // Clicks on the mark go through to the button beneath.
    mark->pickingMode = engine::PickingMode::Ignore;
    button.Add(std::move(mark));
    engine::ControlSheets::Attach(button, UiTexts::kChoiceButtonControl);
  }
  auto binding = std::make_shared<ChoiceButtonBinding>();
  binding->button = &button;
  binding->format = std::move(format);
  binding->labels = std::move(labels);
  binding->openBelow = openBelow;
  binding->panel = this;
  binding->menuFactory = std::move(menuFactory);
  StartCoroutine(ValueWatch::Observe(std::move(getter), [binding](int v) {
    if (v == binding->lastValue) return;
    binding->lastValue = v;
    // A value without a label (a stored choice the list no longer offers) shows an empty label.
    const bool listed = v >= 0 && static_cast<std::size_t>(v) < binding->labels.size();
    binding->button->SetText(ChoiceText(binding->format, listed ? binding->labels[static_cast<std::size_t>(v)] : std::string()));
  }));
  const int click = button.clickable().AddClicked([binding] {
    // Built anew for each click, so the menu can reflect the state at that moment.
    engine::DropdownMenu menu = binding->menuFactory();
    if (binding->openBelow) binding->panel->OpenMenuBelow(std::move(menu), *binding->button);
    else binding->panel->OpenAtMouse(std::move(menu));
  });
  // Held weakly, so calling the undo after the button has gone does nothing.
  std::weak_ptr<engine::VisualElement> buttonAlive = button.weak_from_this();
  return [buttonAlive, click] {
    if (const auto b = buttonAlive.lock()) static_cast<engine::Button&>(*b).clickable().RemoveClicked(click);
  };
}

ContextMenuPanel::Undo ContextMenuPanel::BindChoiceList(engine::Button& button, std::string format,
                                                        std::vector<std::string> labels, std::function<int()> getter,
                                                        std::function<void(int)> setter) {
  // Labels and setter are copied here because the originals are moved away in the return below.
  auto menuFactory = [labels, setter] {
    engine::DropdownMenu menu;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      // The setter receives the label's index, and the getter must use the same numbering: picking
      // "High" from {"Low", "High"} calls setter(1), and the button reads "High" once the getter
      // returns 1.
      menu.AppendAction(labels[i], [setter, i] { setter(static_cast<int>(i)); }, engine::DropdownMenu::Status::Normal);
    }
    return menu;
  };
  return BindChoiceButton(button, std::move(format), std::move(labels), std::move(getter), std::move(menuFactory), false);
}

}  // namespace appweave
