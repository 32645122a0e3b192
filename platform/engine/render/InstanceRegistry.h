#pragma once
// Every live instance of one render component type, in creation order, so the render step can
// walk cameras, renderers and lights each frame without building lists (no allocation once the
// list has grown). Objects add themselves when constructed and leave when their memory goes;
// destroyed-but-referenced objects stay listed and are skipped by their destroyed flag.
// Main thread only.

#include <algorithm>
#include <vector>

namespace engine::internal {

template <class T>
class InstanceRegistry {
 public:
  // The list lives as long as the process: objects that static holders release at exit (in an
  // order the language does not fix) still find it when they leave.
  static std::vector<T*>& All() {
    static auto* const all = new std::vector<T*>();
    return *all;
  }
  static void Add(T* instance) { All().push_back(instance); }
  static void Remove(T* instance) {
    auto& all = All();
    const auto it = std::find(all.begin(), all.end(), instance);
    if (it != all.end()) all.erase(it);
  }
};

}  // namespace engine::internal
