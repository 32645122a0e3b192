// An event of the UI framework: a list of handlers called in the order they were added. Add
// returns an id for Remove; a handler removed during a raise is not called after its removal and
// one added during a raise waits for the next. A handler that throws is logged and the others
// still run, as the engine's event dispatch does. Main thread only.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/base/Debug.h"

namespace appweave {

template <class... Args>
class HandlerList {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler handler) {
    const int id = ++lastId_;
    entries_.push_back(Entry{id, std::move(handler)});
    return id;
  }

  void Remove(int id) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].id != id) continue;
      if (raising_ > 0) {
        entries_[i].handler = nullptr;  // erased once the raise is over
        pendingErase_ = true;
      } else {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }

  bool empty() const {
    for (const Entry& e : entries_) {
      if (e.handler) return false;
    }
    return true;
  }

  void Raise(Args... args) {
    const std::size_t count = entries_.size();
    ++raising_;
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
      if (!entries_[i].handler) continue;
      // A copy: the handler may remove itself (and so reset the stored function) while it runs.
      const Handler handler = entries_[i].handler;
      try {
        handler(args...);
      } catch (...) {
        engine::Debug::LogException(std::current_exception());
      }
    }
    if (--raising_ == 0 && pendingErase_) {
      std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
      pendingErase_ = false;
    }
  }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  std::vector<Entry> entries_;
  int lastId_ = 0;
  int raising_ = 0;
  bool pendingErase_ = false;
};

}  // namespace appweave
