/*
 * Each factory logs its text line when it is called, not when its routine runs, so the order in
 * calls is the order of creation. Arguments worth checking are kept beside the log, and the
 * routine handed back has no work left except, for pairs, the completion action.
 */
#include "app/ui/studio/seams/FakeStudioRoutines.h"

#include <utility>

namespace appweave {
namespace {

engine::IEnumerator Finished() { co_return; }

// The action is taken by value so that it lives in the coroutine's own frame; a reference could
// dangle once CreatePairsRoutine has returned. An empty action is skipped.
engine::IEnumerator RunOnDone(bool complete, std::function<void()> onDone) {
  if (complete && onDone) onDone();
  co_return;
}

}  // namespace

engine::IEnumerator FakeStudioRoutines::CreatePathRoutine(const std::string& text) {
  calls.push_back("path " + text);
  return Finished();
}

engine::IEnumerator FakeStudioRoutines::CreateOverlayHideRoutine() {
  calls.push_back("hide");
  return Finished();
}

engine::IEnumerator FakeStudioRoutines::CreatePairsRoutine(std::vector<NamePair> pairs, std::int32_t count,
                                                           std::function<void()> onDone) {
  // The size is read before the pairs are moved away below. Two pairs with a count of 5 log "pairs
  // 2 5".
  calls.push_back("pairs " + std::to_string(pairs.size()) + " " + std::to_string(count));
  lastPairs = std::move(pairs);
  return RunOnDone(pairsComplete, std::move(onDone));
}

engine::IEnumerator FakeStudioRoutines::CreateItemAfterImportRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                                     const std::shared_ptr<ItemHandlerSet>& set) {
  calls.push_back("after-import");
  lastItem = item;
  lastSet = set;
  return Finished();
}

engine::IEnumerator FakeStudioRoutines::CreateMainInitRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                              const std::shared_ptr<ItemHandlerSet>& set,
                                                              std::int32_t mode, const std::string& data) {
  calls.push_back("init " + std::to_string(mode) + " " + data);
  lastItem = item;
  lastSet = set;
  return Finished();
}

}  // namespace appweave
