// `ElementKeyedMap`: values kept per element (by identity) by an object that lives longer than the
// elements, such as a panel's table of the callbacks it registered on fields. An entry of an
// element that has died reads as absent, even when a new element takes its address, and such
// entries are dropped as the map grows. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

template <class V>
class ElementKeyedMap {
 public:
  // The value kept for element; nullptr when none is (or its element has died).
  V* Find(const engine::VisualElement& element) {
    const auto it = entries_.find(&element);
    if (it == entries_.end()) return nullptr;
    if (it->second.element.lock().get() != &element) {
      entries_.erase(it);
      return nullptr;
    }
    return &it->second.value;
  }

  // Keeps value for element (replacing what was kept). The element must be owned by a shared_ptr.
  void Set(engine::VisualElement& element, V value) {
    if (entries_.size() >= pruneAt_) Prune();
    entries_[&element] = Entry{element.weak_from_this(), std::move(value)};
  }

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<engine::VisualElement> element;
    V value;
  };

  void Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      it = it->second.element.expired() ? entries_.erase(it) : std::next(it);
    }
    pruneAt_ = std::max<std::size_t>(kMinPruneSize, entries_.size() * 2);
  }

  static constexpr std::size_t kMinPruneSize = 64;
  std::unordered_map<const engine::VisualElement*, Entry> entries_;
  std::size_t pruneAt_ = kMinPruneSize;
};

}  // namespace appweave::ui
