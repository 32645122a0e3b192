/*
 * Builds the shared do-nothing text callback on its first use.
 */
#include "app/core/ItemHandlerSet.h"

namespace appweave {

const ItemHandlerSet::TextAction& ItemHandlerSet::NoText() {
  static const TextAction kNone = [](const std::string&) {};
  return kNone;
}

}  // namespace appweave
