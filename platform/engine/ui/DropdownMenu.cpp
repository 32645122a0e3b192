/*
 * Adds entries to the menu and runs one by name, asking for its status at that moment.
 */
#include "platform/engine/ui/DropdownMenu.h"

namespace engine {

void DropdownMenu::AppendAction(std::string name, std::function<void()> action, std::function<Status()> status) {
  items_.push_back(Item{std::move(name), std::move(action), std::move(status), false});
}

void DropdownMenu::AppendAction(std::string name, std::function<void()> action, Status status) {
  // Wraps the fixed status in a callback, so both kinds of entry are stored alike.
  AppendAction(std::move(name), std::move(action), [status] { return status; });
}

bool DropdownMenu::Choose(const std::string& name) {
  for (const Item& item : items_) {
    if (item.isSeparator || item.name != name) continue;
    const Status s = StatusOf(item);
    // The first entry with the name decides, even if a later namesake is enabled.
    if (s == Status::Disabled || s == Status::Hidden) return false;
    // An entry without an action still counts as chosen.
    if (item.action) item.action();
    return true;
  }
  return false;
}

}  // namespace engine
