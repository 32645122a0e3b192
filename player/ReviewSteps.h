// `ReviewSteps`: what a script does in the take review: waiting until the review shows the take
// the take list selected, and the review's range edit that cuts a part of the shown take into a
// new take of the workspace. Each is a routine, not started, that completes its result with an
// empty text on success, else the reason. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/core/TakeRecord.h"
#include "app/core/TakeReviewController.h"
#include "app/foundation/AsyncResult.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave::player {

class ReviewSteps {
 public:
  ReviewSteps() = delete;
  using Result = std::shared_ptr<AsyncResult<std::string>>;

  // Ends when review shows take with no load in progress; fails when a load ends with no take
  // shown (the load's own notice says why).
  static engine::IEnumerator AwaitShown(engine::Ref<TakeReviewController> review, std::shared_ptr<TakeRecord> take,
                                        Result result);
  // The range edit of take's character entry whose editor cuts the fractions [start, end] of the
  // take's span into a new take named name with the edited entry (a take without an entry is cut
  // as it is) and accepts. The new take is added to the current workspace, not selected.
  static engine::IEnumerator CutCopy(std::shared_ptr<TakeRecord> take, float start, float end, std::string name,
                                     Result result);
};

}  // namespace appweave::player
