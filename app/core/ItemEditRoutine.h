// `ItemEditRoutine`: edits a character entry of the workspace through an editor view on a copy,
// and only when the user accepts, copies the edited bone names back into the entry, saves the
// workspace and rebinds the live character. A cancelled edit leaves the entry and the workspace
// file untouched. Main thread only.
#pragma once

#include <memory>

#include "app/core/seams/AvatarDescriptorRecord.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class MainController;

// The view that edits an entry.
class IEntryEditor {
 public:
  virtual ~IEntryEditor() = default;
  // Starts editing copy (the routine's own copy of the entry); the routine waits for what this
  // returns before it reads Accepted.
  virtual engine::YieldItem Edit(std::shared_ptr<AvatarDescriptorRecord> copy) = 0;
  virtual bool Accepted() const = 0;
};

class ItemEditRoutine {
 public:
  ItemEditRoutine() = delete;

  // The routine (unstarted). A missing entry or editor fails its first step
  // (ArgumentMissingError); a missing controller only skips the rebinding.
  static engine::IEnumerator Create(engine::Ref<MainController> controller,
                                    std::shared_ptr<AvatarDescriptorRecord> entry,
                                    std::shared_ptr<IEntryEditor> editor);
};

}  // namespace appweave
