#pragma once
// An event of the canvas UI (a button's click, a toggle's change, a text field's end of edit):
// listeners added at run time, called in the order they were added.
//
// AddListener returns an id that RemoveListener takes. Invoke calls the listeners present when it
// starts; a listener may add or remove listeners (itself included) while it runs — removed ones
// that have not run yet are skipped, added ones wait for the next Invoke. Copying an event copies
// no listeners: run-time listeners belong to the object they were added to. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = std::uint64_t;

  UiEvent() = default;
  UiEvent(const UiEvent&) : UiEvent() {}
  UiEvent& operator=(const UiEvent&) { return *this; }

  ListenerId AddListener(Listener listener) {
    const ListenerId id = ++lastId_;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
    return id;
  }

  // Removes the listener with that id; an unknown id changes nothing.
  void RemoveListener(ListenerId id) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i]->id == id) {
        entries_[i]->live = false;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  void RemoveAllListeners() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }

  std::size_t GetListenerCount() const { return entries_.size(); }

  void Invoke(Args... args) {
    const auto snapshot = entries_;  // listeners may change the list while they run
    for (const auto& e : snapshot) {
      if (e->live) e->listener(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId lastId_ = 0;
};

}  // namespace engine
