/*
 * Makes a take's edit request, whose edit runs as a coroutine on the scene's studio page. The host
 * is looked up when the edit is invoked, not when the request is made. The routine waits first for
 * the opening's result, then for the close; exits before that leave Accepted untouched.
 */
#include "player/StudioTakeOpening.h"

#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitUntil.h"
#include "player/StudioViewsPage.h"

namespace appweave::player {

namespace {

// Opens the studio page on entry and waits for the studio to close; the editor, held weakly (it
// holds this routine's maker), learns whether the user applied.
engine::IEnumerator EditInStudio(engine::Ref<engine::GameObject> host, std::shared_ptr<AvatarDescriptorRecord> entry,
                                 std::weak_ptr<RangeEditor> editor, std::string takeName) {
  if (!host) {
    engine::Debug::LogWarning("studio: the avatar of take \"" + takeName + "\" cannot be opened in this scene");
    co_return;
  }
  engine::Ref<StudioViewsPage> page = host->GetComponent<StudioViewsPage>();
  if (!page) page = host->AddComponent<StudioViewsPage>();
  // False picks edit mode, not guided; if an earlier studio is still open, OpenEntry returns a
  // reason instead of waiting.
  const std::shared_ptr<AsyncResult<std::string>> opened = page->OpenEntry(entry, false);
  co_yield opened;
  if (!opened->Value().empty()) {
    engine::Debug::LogWarning("studio: the avatar of take \"" + takeName + "\" could not be opened: " + opened->Value());
    co_return;
  }
  engine::Debug::Log("studio: the avatar of take \"" + takeName + "\" is open in the studio");
  const std::shared_ptr<StudioOpening> opening = page->Opening();
  const engine::WaitUntil closed{[opening] { return opening == nullptr || opening->IsClosed(); }};
  co_yield closed;
  // The page is tested again because it may be gone after the wait; that counts as not applied.
  const bool applied = page && page->Applied();
  if (const auto live = editor.lock()) live->Accepted = applied;
}

}  // namespace

std::shared_ptr<RangeEditor> StudioTakeOpening::MakeItemFilterWith(const std::string& takeName) {
  auto editor = std::make_shared<RangeEditor>();
  // The editor stores the lambda itself, so a shared capture would form a cycle and never free it.
  const std::weak_ptr<RangeEditor> weak = editor;
  const std::function<engine::Ref<engine::GameObject>()> host = host_;
  editor->Edit = [host, weak, takeName](std::shared_ptr<AvatarDescriptorRecord> entry) {
    return EditInStudio(host ? host() : engine::Ref<engine::GameObject>(), std::move(entry), weak, takeName);
  };
  return editor;
}

}  // namespace appweave::player
