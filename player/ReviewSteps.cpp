#include "player/ReviewSteps.h"

#include <exception>

#include "app/core/Workspace.h"
#include "platform/engine/base/Debug.h"

namespace appweave::player {

engine::IEnumerator ReviewSteps::AwaitShown(engine::Ref<TakeReviewController> review, std::shared_ptr<TakeRecord> take,
                                            Result result) {
  // The selection watch drops the shown take and starts the load in one step, and the load waits
  // before it starts, so a load in progress is always seen before it ends. A load that ends with
  // no take shown failed; one that ends with another take shown was an earlier selection's, after
  // which the watch loads this one.
  bool loading = false;
  for (;;) {
    if (review->PendingWaits > 0) {
      loading = true;
    } else if (review->ShownTake == take) {
      break;
    } else if (loading && !review->ShownTake) {
      result->SetResult("the review could not load take \"" + take->Name + "\"");
      co_return;
    }
    co_yield nullptr;
  }
  engine::Debug::Log("script: the review shows take \"" + take->Name + "\"");
  result->SetResult({});
}

engine::IEnumerator ReviewSteps::CutCopy(std::shared_ptr<TakeRecord> take, float start, float end, std::string name,
                                         Result result) {
  const auto made = std::make_shared<std::shared_ptr<TakeRecord>>();
  const auto editor = std::make_shared<RangeEditor>();
  RangeEditor* const user = editor.get();
  editor->Edit = [take, start, end, name, made, user](std::shared_ptr<AvatarDescriptorRecord> entry) {
    *made = TakeLoader::CutTake(*take, take->DetailsSnapshot, std::move(entry), name, start, end);
    user->Accepted = true;
    return engine::IEnumerator();
  };
  // Without a character entry the range edit has nothing to hand over: the take is cut as it is.
  std::string failure;
  engine::IEnumerator edit;
  try {
    edit = take->IsEmpty() ? editor->Edit(nullptr) : TakeReviewController::CreateRangeEditRoutine(take, editor);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  while (failure.empty() && edit) {
    bool running = false;
    try {
      running = edit.MoveNext();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    if (!running) break;
    co_yield edit.Current();
  }
  if (!failure.empty()) {
    result->SetResult(failure);
    co_return;
  }
  if (!*made) {
    result->SetResult("the range edit made no copy");
    co_return;
  }
  engine::Debug::Log("script: cut [" + std::to_string(start) + ", " + std::to_string(end) + "] of \"" + take->Name +
                     "\" into \"" + (*made)->Name + "\" (" + (*made)->DataPath + ")");
  result->SetResult({});
}

}  // namespace appweave::player
