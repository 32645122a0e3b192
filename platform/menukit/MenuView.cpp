/*
 * Shows a drop-down menu as an element tree inside a host and closes it again. Show closes the
 * previous menu, builds rows from the tidied menu, places the view, adds it to the host and then
 * watches the top of the tree for input outside. Clicks on rows go through Choose, and every way
 * of closing ends in Dismiss, which undoes what Show registered. The host's tree owns the view;
 * the current-menu slot refers to it only weakly.
 */
#include "platform/menukit/MenuView.h"

#include <string>
#include <utility>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/menukit/MenuKitNames.h"

namespace menukit {

namespace {

using Status = engine::DropdownMenu::Status;

// The kit's own look, used when a request brings no style sheets.
const std::shared_ptr<const engine::StyleSheet>& DefaultSheet() {
  // Parsed once, on first use, then shared by every menu that falls back to it.
  static const std::shared_ptr<const engine::StyleSheet> sheet = engine::StyleSheetParser::Parse(
      ".menukit-menu { position: absolute; background-color: #2b3038; border-width: 1px; border-color: #4a525e;"
      "  border-radius: 4px; padding-top: 4px; padding-bottom: 4px; min-width: 140px; }"
      ".menukit-menu__list { overflow: hidden; }"
      ".menukit-menu__item { flex-direction: row; align-items: center; height: 22px; padding-left: 6px;"
      "  padding-right: 12px; flex-shrink: 0; }"
      ".menukit-menu__item:hover { background-color: #3d7bd9; }"
      ".menukit-menu__tick { width: 14px; height: 14px; margin-right: 4px; }"
      ".menukit-menu__item--checked > .menukit-menu__tick { background-color: #e0e0e0; border-radius: 7px; }"
      ".menukit-menu__text { color: #e0e0e0; font-size: 13px; white-space: nowrap; }"
      ".menukit-menu__item--disabled > .menukit-menu__text { color: #7a828c; }"
      ".menukit-menu__separator { height: 1px; margin-top: 3px; margin-bottom: 3px; background-color: #4a525e;"
      "  flex-shrink: 0; }",
      "menukit-default.sheet");
  return sheet;
}

std::weak_ptr<MenuView>& CurrentSlot() {
  static std::weak_ptr<MenuView> current;
  return current;
}

engine::VisualElement& TopOf(engine::VisualElement& e) {
  engine::VisualElement* top = &e;
  while (top->parent() != nullptr) top = top->parent();
  return *top;
}

engine::StyleData Pixels(float v) { return engine::StyleData::FromLength(engine::Length::Pixels(v)); }

}  // namespace

void PrepareForDisplay(engine::DropdownMenu& menu) {
  std::vector<engine::DropdownMenu::Item> kept;
  for (const auto& item : menu.MenuItems()) {
    // Drops a separator at the start or right after another; the loop below trims the end.
    // Separator, A, separator, separator, B, separator becomes A, separator, B.
    if (item.isSeparator && (kept.empty() || kept.back().isSeparator)) continue;
    kept.push_back(item);
  }
  while (!kept.empty() && kept.back().isSeparator) kept.pop_back();
  menu.Clear();
  for (auto& item : kept) {
    if (item.isSeparator) menu.AppendSeparator();
    else menu.AppendAction(std::move(item.name), std::move(item.action), std::move(item.status));
  }
}

MenuView::MenuView(engine::DropdownMenu menu) : menu_(std::move(menu)) {
  AddToClassList(kMenuClass);
  auto list = std::make_shared<engine::VisualElement>();
  list->AddToClassList(kMenuListClass);
  // A plain pointer is enough because the list, once added as a child, is owned by this view.
  list_ = list.get();
  Add(std::move(list));
}

MenuView::~MenuView() {
  // Matters when the view is destroyed without Dismiss: the root's callbacks capture this and must
  // not outlive it. After Dismiss the weak reference is empty and nothing happens here.
  if (const auto root = watchedRoot_.lock()) {
    for (engine::CallbackId id : outsideCallbacks_) root->UnregisterCallback(id);
  }
}

void MenuView::Build() {
  PrepareForDisplay(menu_);
  entries_.clear();
  for (const auto& item : menu_.MenuItems()) {
    // Status is worked out once, here, and stays fixed while the menu is shown. Separators have no
    // status of their own and count as Normal.
    Entry entry{item, item.isSeparator ? Status::Normal : engine::DropdownMenu::StatusOf(item), nullptr};
    if (entry.status == Status::Hidden) continue;
    auto row = std::make_shared<engine::VisualElement>();
    if (item.isSeparator) {
      row->AddToClassList(kSeparatorClass);
    } else {
      row->SetName(std::string(kItemNamePrefix) + item.name);
      row->AddToClassList(kItemClass);
      row->EnableInClassList(kItemCheckedClass, entry.status == Status::Checked);
      row->EnableInClassList(kItemDisabledClass, entry.status == Status::Disabled);
      auto tick = std::make_shared<engine::VisualElement>();
      tick->AddToClassList(kTickClass);
      // Tick and text ignore picking so that the row itself is the element under the pointer.
      tick->pickingMode = engine::PickingMode::Ignore;
      row->Add(std::move(tick));
      auto text = std::make_shared<engine::Label>(item.name);
      text->enableRichText = false;  // entry names show as they are
      text->AddToClassList(kItemTextClass);
      text->pickingMode = engine::PickingMode::Ignore;
      row->Add(std::move(text));
      // The index this entry gets when it is pushed below. It counts shown entries only: for A, a
      // hidden entry and B, B has index 1, matching entries() and not the menu's own list.
      const std::size_t index = entries_.size();
      row->RegisterCallback<engine::ClickEvent>([this, index](engine::ClickEvent& e) {
        e.StopPropagation();
        Choose(index);
      });
    }
    entry.row = row.get();
    list_->Add(std::move(row));
    entries_.push_back(std::move(entry));
  }
}

// Sets one horizontal and one vertical edge, measured from the host's matching side. In an 800 by
// 600 host, position (700, 500) with anchor 3 sets right to 100 and bottom to 100, so the menu's
// lower right corner sits on the point. Anchor 0 would set left to 700 and top to 500. Values
// other than 1, 2 and 3 act like 0.
void MenuView::Place(const engine::VisualElement& host, engine::Vector2 position, int anchor) {
  const engine::Rect box = host.localBound();
  const bool up = anchor == 1 || anchor == 3;
  const bool left = anchor == 2 || anchor == 3;
  style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
  // Unfolding right and down from the point, or towards the screen's middle from it.
  style().Set(left ? engine::StyleProperty::Right : engine::StyleProperty::Left,
              Pixels(left ? box.width - position.x : position.x));
  style().Set(up ? engine::StyleProperty::Bottom : engine::StyleProperty::Top,
              Pixels(up ? box.height - position.y : position.y));
}

void MenuView::WatchOutside(engine::VisualElement& root) {
  watchedRoot_ = root.weak_from_this();
  const auto outside = [this](const engine::EventBase& e) {
    // An event without a target counts as outside and closes the menu.
    return e.target == nullptr || !Contains(*e.target);
  };
  // Trickle-down callbacks on the root run before the target's own handlers, so an element that
  // stops propagation cannot keep the menu open. The press is not stopped here and still reaches
  // what was pressed.
  outsideCallbacks_[0] = root.RegisterCallback<engine::PointerDownEvent>(
      [this, outside](engine::PointerDownEvent& e) {
        if (outside(e)) Dismiss();
      },
      engine::TrickleDown::TrickleDown);
  outsideCallbacks_[1] = root.RegisterCallback<engine::WheelEvent>(
      [this, outside](engine::WheelEvent& e) {
        if (outside(e)) Dismiss();
      },
      engine::TrickleDown::TrickleDown);
  outsideCallbacks_[2] = root.RegisterCallback<engine::KeyDownEvent>(
      [this](engine::KeyDownEvent& e) {
        if (e.keyCode != engine::KeyCode::Escape) return;
        Dismiss();
        // Keeps the Escape that closed the menu from also acting on elements further down.
        e.StopPropagation();
      },
      engine::TrickleDown::TrickleDown);
}

std::shared_ptr<MenuView> MenuView::Show(MenuRequest request) {
  // Checked before anything changes, so a request without a host leaves the open menu as it was.
  if (request.host == nullptr) throw engine::NullReferenceException("menukit: a menu request needs a host element");
  DismissCurrent();
  // Has to be owned by a shared_ptr from the start, since Dismiss calls shared_from_this.
  auto view = std::make_shared<MenuView>(std::move(request.menu));
  if (request.styleSheets.empty()) view->AddStyleSheet(DefaultSheet());
  for (auto& sheet : request.styleSheets) view->AddStyleSheet(std::move(sheet));
  view->Build();
  view->Place(*request.host, request.position, request.anchor);
  request.host->Add(view);
  // Dismiss does nothing until this is set.
  view->open_ = true;
  view->WatchOutside(TopOf(*request.host));
  CurrentSlot() = view;
  return view;
}

// The pointer carries no ownership: it is valid only as long as something else, normally the host,
// keeps the view.
MenuView* MenuView::Current() { return CurrentSlot().lock().get(); }

void MenuView::DismissCurrent() {
  if (const auto current = CurrentSlot().lock()) current->Dismiss();
}

void MenuView::Dismiss() {
  if (!open_) return;
  // Cleared first, so a nested or repeated call returns at once.
  open_ = false;
  // Keep this alive until the end: the host may hold the last reference.
  const auto self = std::static_pointer_cast<MenuView>(shared_from_this());
  if (const auto root = watchedRoot_.lock()) {
    for (engine::CallbackId& id : outsideCallbacks_) {
      root->UnregisterCallback(id);
      id = -1;
    }
  }
  watchedRoot_.reset();
  RemoveFromHierarchy();
  // Only this view's own entry is cleared, never that of another menu.
  if (CurrentSlot().lock() == self) CurrentSlot().reset();
}

// Returns true once an enabled entry was chosen, even if it has no action to run.
bool MenuView::Choose(std::size_t index) {
  if (index >= entries_.size()) return false;
  const Entry& entry = entries_[index];
  if (entry.item.isSeparator || entry.status == Status::Disabled || entry.status == Status::Hidden) return false;
  // Copied because entry points into this view, which may be destroyed once Dismiss returns;
  // nothing after that call may touch members. Closing first also lets the action open another
  // menu without it being dismissed here.
  const std::function<void()> action = entry.item.action;
  Dismiss();
  if (action) action();
  return true;
}

}  // namespace menukit
