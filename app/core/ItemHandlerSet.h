// `ItemHandlerSet`: what a browser page is given to open a chosen item in the studio: a handler
// per kind of choice (a path, a pair of texts, an avatar record), whether the studio opens it
// exclusively, a text callback, and `applied`, set once one of the handlers has been used (so a
// page does not open the same choice twice). The studio panel fills the handlers; a new set holds
// none of them and a shared do-nothing text callback. Plain data, main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/avatar/AvatarDescriptor.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

struct ItemHandlerSet {
  using PathHandler = std::function<engine::IEnumerator(const std::string&)>;
  using PairHandler = std::function<engine::IEnumerator(const std::string&, const std::string&)>;
  using ItemHandler = std::function<engine::IEnumerator(const std::shared_ptr<AvatarDescriptor>&)>;
  using TextAction = std::function<void(const std::string&)>;

  ItemHandlerSet() : onText(NoText()) {}

  PathHandler pathHandler;
  PairHandler pairHandler;
  ItemHandler itemHandler;
  bool exclusive = false;
  TextAction onText;
  // True once a handler of this set has started a routine.
  bool applied = false;

  // The one shared action that ignores its text.
  static const TextAction& NoText();
};

}  // namespace appweave
