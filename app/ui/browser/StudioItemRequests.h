// What the avatar import asks of the studio panel on the page's object: the per-file callbacks of
// an avatar addition (progress, failure, confirmation, outcome), for one file with a follow-up
// that reopens the import, for several files as one batch whose routine completes after the last
// file (refreshing the rows) with a retry action. A studio panel may install its own; until one
// does, the pages serve them themselves (PageItemRequests). Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/core/ItemEditRoutine.h"
#include "app/core/SceneObjects.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave::browser {

struct ItemBatchRequest {
  std::shared_ptr<AvatarAddDialog> Callbacks;
  engine::IEnumerator Routine;  // not started
};

class IStudioItemRequests {
 public:
  static constexpr const char* kSeamName = "studio item requests";
  virtual ~IStudioItemRequests() = default;
  // The callbacks of one file; retry reopens the import after a failure.
  virtual std::shared_ptr<AvatarAddDialog> MakeNamedItemFilter(std::function<void()> retry) = 0;
  // The shared callbacks of count files and the routine that ends after the last, then runs
  // refresh.
  virtual ItemBatchRequest MakeItemRequest(int count, std::function<void()> retry, engine::IEnumerator refresh) = 0;
  // The editor through which an avatar put into the scene is confirmed; none: the details' add
  // button does nothing (logged).
  virtual std::shared_ptr<IEntryEditor> MakeItemFilter() { return nullptr; }
};

using StudioItemRequestsSeam = SeamRegistry<IStudioItemRequests>;

}  // namespace appweave::browser
