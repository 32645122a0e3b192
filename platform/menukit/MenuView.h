// A shown menu: an element placed in its host by the request's position and anchor, holding the
// list of entries (the menu-list class): one row per shown entry with its text and a tick for a
// checked entry, separators between groups. Hidden entries are left out and disabled ones do
// nothing. Clicking an enabled entry closes the menu and runs the entry's action; a press
// outside the menu, a wheel turn outside it or Escape closes it without choosing. Only one menu
// is open at a time: showing another closes it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"
#include "platform/menukit/MenuRequest.h"

namespace menukit {

class MenuView : public engine::VisualElement {
 public:
  struct Entry {
    engine::DropdownMenu::Item item;
    engine::DropdownMenu::Status status = engine::DropdownMenu::Status::Normal;
    engine::VisualElement* row = nullptr;
  };

  explicit MenuView(engine::DropdownMenu menu);
  ~MenuView() override;
  std::string_view typeName() const override { return "MenuView"; }

  // Shows the request's menu in its host (closing the menu shown before); the menu's element.
  static std::shared_ptr<MenuView> Show(MenuRequest request);
  // The menu open now, or none.
  static MenuView* Current();
  // Closes the menu open now, if any.
  static void DismissCurrent();

  // The shown entries (separators included), in order.
  const std::vector<Entry>& entries() const { return entries_; }
  engine::VisualElement& list() { return *list_; }
  // Closes the menu, then runs entry i's action when it is enabled; false when it is not.
  bool Choose(std::size_t index);
  void Dismiss();
  bool open() const { return open_; }

 private:
  void Build();
  void Place(const engine::VisualElement& host, engine::Vector2 position, int anchor);
  void WatchOutside(engine::VisualElement& root);

  engine::DropdownMenu menu_;
  std::vector<Entry> entries_;
  engine::VisualElement* list_ = nullptr;
  std::weak_ptr<engine::VisualElement> watchedRoot_;
  engine::CallbackId outsideCallbacks_[3] = {-1, -1, -1};
  bool open_ = false;
};

// Drops the separators a menu would show at its start, its end or twice in a row.
void PrepareForDisplay(engine::DropdownMenu& menu);

}  // namespace menukit
