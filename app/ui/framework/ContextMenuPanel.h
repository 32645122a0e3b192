// The panel through which every screen opens menus: right-click context menus anywhere in its
// document, menus at the mouse, drop-down menus under an element, choice buttons (a button that
// shows the current choice and opens the list of choices) and list views bound to records
// (ListBinding). The menus are shown by the menu kit inside the page frame's overlay part.
//
// It is a panel (UiPanelBase): the document is its game object's UIDocument, and its routines
// (choice watches, list refreshes) run on it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/ListBinding.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/StyleSheet.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "platform/menukit/ContextMenuManipulator.h"
#include "platform/menukit/MenuPresenterBase.h"

namespace appweave {

// Shows the menus the context-menu manipulator fills, at the press, in the panel's menu host.
class ContextMenuPresenter : public menukit::MenuPresenterBase {
 public:
  ContextMenuPresenter(std::vector<std::shared_ptr<const engine::StyleSheet>> styleSheets, engine::VisualElement& host);
  // Nothing for an empty menu; else the menu at the press, unfolding right and down.
  void DisplayMenu(engine::DropdownMenu& menu, engine::Vector2 panelPosition) override;
  const std::vector<std::shared_ptr<const engine::StyleSheet>>& styleSheets() const { return styleSheets_; }
  engine::VisualElement* host() const { return host_.lock().get(); }

 private:
  std::vector<std::shared_ptr<const engine::StyleSheet>> styleSheets_;
  std::weak_ptr<engine::VisualElement> host_;
};

class ContextMenuPanel : public ui::UiPanelBase {
 public:
  using Undo = std::function<void()>;

  // Handed with every menu (none: the menu kit's own look).
  std::vector<std::shared_ptr<const engine::StyleSheet>> menuStyleSheets;

  const std::shared_ptr<ContextMenuPresenter>& Presenter() const { return presenter_; }
  void SetPresenter(std::shared_ptr<ContextMenuPresenter> presenter) { presenter_ = std::move(presenter); }

  // Where menus go: the overlay part of the first page frame in the component's document
  // (engine::NullReferenceException naming what is missing).
  static engine::VisualElement& GetMenuHost(const engine::Component& component);
  // A new presenter and a new manipulator on the document's root (run when the panel is enabled).
  void InstallContextMenus();
  // Shows the menu at position (host coordinates), unfolding by the screen quadrant anchor.
  engine::VisualElement* OpenMenu(engine::DropdownMenu menu, int anchor, engine::Vector2 position);
  engine::VisualElement* OpenAtMouse(engine::DropdownMenu menu);
  // The menu under the element, as wide as it, its list no taller than the room below it.
  engine::VisualElement* OpenMenuBelow(engine::DropdownMenu menu, engine::VisualElement& anchor);

  // The button shows labels[getter()] (through format's "{0}" when format is not empty) as the
  // getter changes, an empty label for an index outside them; a click opens menuFactory()'s menu
  // below the button or at the mouse. The undo detaches the click; the watch lives with the
  // panel's routines.
  Undo BindChoiceButton(engine::Button& button, std::string format, std::vector<std::string> labels,
                        std::function<int()> getter, std::function<engine::DropdownMenu()> menuFactory,
                        bool openBelow = false);
  // A choice button whose menu lists the labels; choosing entry i calls setter(i).
  Undo BindChoiceList(engine::Button& button, std::string format, std::vector<std::string> labels,
                      std::function<int()> getter, std::function<void(int)> setter);

  // Binds the list view to the records (ListBinding.h); returns the started refresh routine.
  template <class T>
  engine::Coroutine BindListView(std::shared_ptr<const engine::VisualTreeAsset> rowTemplate, engine::ListView& listView,
                                 std::shared_ptr<const std::vector<std::shared_ptr<T>>> items,
                                 std::shared_ptr<ListBinding<T>> binding) {
    return BindRecordList(std::move(rowTemplate), listView, MakeRecordListAccess(std::move(items), std::move(binding)));
  }
  engine::Coroutine BindRecordList(std::shared_ptr<const engine::VisualTreeAsset> rowTemplate, engine::ListView& listView,
                                   std::shared_ptr<RecordListAccess> access);

 protected:
  void OnEnable() override;

 private:
  std::shared_ptr<ContextMenuPresenter> presenter_;
  std::unique_ptr<menukit::ContextMenuManipulator> manipulator_;
};

}  // namespace appweave
