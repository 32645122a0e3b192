#pragma once
// What Object::Instantiate hands to each copied component so it can point its references at the
// copies: a reference to an object inside the copied tree (a game object or a component of it)
// maps to the matching copy; anything else maps to itself. Main thread only.

#include <memory>
#include <unordered_map>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class ObjectRemap {
 public:
  // The copy of original when it lies inside the copied tree, otherwise original unchanged.
  template <class T>
  Ref<T> operator()(const Ref<T>& original) const {
    const auto it = copies_.find(static_cast<const Object*>(original.get()));
    if (it == copies_.end()) return original;
    return Ref<T>(std::dynamic_pointer_cast<T>(it->second));
  }

  void Add(const Object* original, std::shared_ptr<Object> copy) {
    copies_[original] = std::move(copy);
  }

 private:
  std::unordered_map<const Object*, std::shared_ptr<Object>> copies_;
};

}  // namespace engine
