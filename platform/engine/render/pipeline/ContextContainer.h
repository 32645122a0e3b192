#pragma once
// The frame data of the render pipeline: one item per type, made by the pipeline for the camera
// being rendered and read by passes with Get. Items are kept between frames (Clear only marks them
// absent), so a warm frame allocates nothing. Main thread only.

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/engine/base/EngineException.h"

namespace engine {

// Base of the items: Reset puts the item back to its defaults.
class ContextItem {
 public:
  ContextItem() = default;
  ContextItem(const ContextItem&) = default;
  ContextItem& operator=(const ContextItem&) = default;
  virtual ~ContextItem() = default;
  virtual void Reset() = 0;
};

class ContextContainer {
 public:
  // The item of type T, reset to its defaults and present from now on.
  template <class T>
  T& Create() {
    Entry& e = Slot<T>();
    e.item->Reset();
    e.present = true;
    return static_cast<T&>(*e.item);
  }
  // The present item of type T; InvalidOperationException when there is none.
  template <class T>
  T& Get() {
    Entry* e = Find<T>();
    if (e == nullptr || !e->present) {
      throw InvalidOperationException(std::string("ContextContainer: no ") + typeid(T).name() + " in this frame");
    }
    return static_cast<T&>(*e->item);
  }
  template <class T>
  T& GetOrCreate() {
    Entry* e = Find<T>();
    return e != nullptr && e->present ? static_cast<T&>(*e->item) : Create<T>();
  }
  template <class T>
  bool Contains() {
    Entry* e = Find<T>();
    return e != nullptr && e->present;
  }
  // Every item absent (the end of a camera's frame).
  void Clear() {
    for (Entry& e : entries_) e.present = false;
  }

 private:
  struct Entry {
    std::type_index type;
    std::unique_ptr<ContextItem> item;
    bool present = false;
  };

  template <class T>
  Entry* Find() {
    for (Entry& e : entries_) {
      if (e.type == std::type_index(typeid(T))) return &e;
    }
    return nullptr;
  }
  template <class T>
  Entry& Slot() {
    if (Entry* e = Find<T>()) return *e;
    entries_.push_back(Entry{std::type_index(typeid(T)), std::make_unique<T>(), false});
    return entries_.back();
  }

  std::vector<Entry> entries_;
};

}  // namespace engine
