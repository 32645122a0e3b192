// `RangeEditRoutine`: lets a view edit a copy of a take's character entry and writes the accepted
// change back. The routine hands a deep copy of the entry to the editor's callback and waits for
// the routine the callback returns; when the editor then reports acceptance, the entry's stored
// set-up (what the avatar set-up studio writes) and its name (the member the take review's
// selection watch compares, so a renamed entry reloads the take) are copied back and the current
// workspace saved. A cancelled edit changes nothing. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/core/TakeRecord.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

// The editing view's side: the edit (given the working copy, returns the routine to wait for)
// and whether the user accepted the change.
struct RangeEditor {
  std::function<engine::IEnumerator(std::shared_ptr<AvatarDescriptorRecord> copy)> Edit;
  bool Accepted = false;
};

namespace RangeEditRoutine {
// The routine (not started). A take without a character entry, or an editor without an edit,
// ends at its first step.
engine::IEnumerator Create(std::shared_ptr<TakeRecord> item, std::shared_ptr<RangeEditor> editor);
}  // namespace RangeEditRoutine

}  // namespace appweave
