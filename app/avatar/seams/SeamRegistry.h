// `SeamRegistry`: the start-up slot through which a later library installs its implementation of
// one seam (a factory interface declared in this folder) and this library reaches it.
//
// The libraries that implement a seam (pose kinematics, the two body solvers, the IK, the
// application core) build after this one, so this library cannot name their types: it holds an
// interface, and the implementing library calls Install once at start-up, before any avatar is
// built. Tests install fakes the same way (tests/fixtures has a scoped installer).
//
// Main thread only: installing and reading happen on the engine's main thread; nothing here locks.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/foundation/Errors.h"

namespace appweave {

// Factory: an interface type with a `static constexpr const char* kSeamName` naming the seam
// in errors.
template <class Factory>
class SeamRegistry {
 public:
  // Installs factory (replacing any earlier one); an empty pointer uninstalls.
  static void Install(std::shared_ptr<Factory> factory) { Slot() = std::move(factory); }
  static bool IsInstalled() { return Slot() != nullptr; }
  // The installed factory. Throws InvalidOperationError when none is installed: a library that
  // needs the seam was linked without the one that implements it, or start-up skipped it.
  static Factory& Get() {
    if (!Slot()) {
      throw InvalidOperationError(std::string(Factory::kSeamName) + ": no implementation installed");
    }
    return *Slot();
  }
  // The installed factory or null (for scoped replacement in tests).
  static std::shared_ptr<Factory> Current() { return Slot(); }

 private:
  static std::shared_ptr<Factory>& Slot() {
    static std::shared_ptr<Factory> slot;
    return slot;
  }
};

}  // namespace appweave
