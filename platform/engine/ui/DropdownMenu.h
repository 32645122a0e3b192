#pragma once
// A menu of actions: each entry has a name, an action and a status callback deciding at open
// time whether it shows as normal, checked, disabled or hidden. Separators split groups.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class DropdownMenu {
 public:
  enum class Status { Normal, Checked, Disabled, Hidden };
  struct Item {
    std::string name;  // empty for a separator
    std::function<void()> action;
    std::function<Status()> status;
    bool isSeparator = false;
  };

  void AppendAction(std::string name, std::function<void()> action, std::function<Status()> status = {});
  void AppendAction(std::string name, std::function<void()> action, Status status);
  void AppendSeparator() { items_.push_back(Item{{}, {}, {}, true}); }
  void Clear() { items_.clear(); }
  const std::vector<Item>& MenuItems() const { return items_; }
  // The status of an entry now (Normal when it has no callback).
  static Status StatusOf(const Item& item) { return item.status ? item.status() : Status::Normal; }
  // Runs the named entry when it is enabled and shown; false otherwise.
  bool Choose(const std::string& name);

 private:
  std::vector<Item> items_;
};

}  // namespace engine
