/*
 * Opens an avatar's set-up on the host object's studio page and keeps the calling routine waiting
 * until that studio closes. Both item routines ask for the host when called and pass it to
 * OpenOnPage, which finds the record, waits for the page to open it and then marks the handler set
 * as applied. A missing host or record, or a failed opening, is logged and ends the routine with
 * the set unmarked.
 */
#include "player/StudioPageRoutines.h"

#include <utility>

#include "app/core/AppState.h"
#include "app/core/ItemHandlerSet.h"
#include "app/core/Workspace.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitUntil.h"
#include "player/StudioViewsPage.h"

namespace appweave::player {

namespace {

engine::IEnumerator Finished() { co_return; }

// The workspace's record of the avatar: the one with its id, else the first with its name.
std::shared_ptr<AvatarDescriptorRecord> RecordOf(const AvatarDescriptor& item) {
  const auto& workspace = AppState::CurrentWorkspace;
  if (workspace == nullptr) return nullptr;
  for (const auto& record : workspace->Avatars) {
    // An empty id never matches, or it would pick the first record that also has none.
    if (record != nullptr && !item.Id.empty() && record->Id == item.Id) return record;
  }
  // A separate pass lets an id match late in the list win over an earlier namesake: id "b", name
  // "Ann" against (a, Ann), (b, Ben) gives the second.
  for (const auto& record : workspace->Avatars) {
    if (record != nullptr && record->Name == item.Name) return record;
  }
  return nullptr;
}

// The arguments are held by value because the routine outlives the call; the set is held weakly,
// so waiting does not keep it alive.
engine::IEnumerator OpenOnPage(engine::Ref<engine::GameObject> host, std::shared_ptr<AvatarDescriptor> item,
                               std::weak_ptr<ItemHandlerSet> set, bool guided) {
  if (item == nullptr) co_return;
  const std::shared_ptr<AvatarDescriptorRecord> record = RecordOf(*item);
  if (!host || record == nullptr) {
    engine::Debug::LogWarning("studio: the set-up of \"" + item->Name + "\" cannot be opened: " +
                              (host ? "the workspace has no such avatar" : "there is no studio page here"));
    co_return;
  }
  engine::Ref<StudioViewsPage> page = host->GetComponent<StudioViewsPage>();
  if (!page) page = host->AddComponent<StudioViewsPage>();
  const std::shared_ptr<AsyncResult<std::string>> opened = page->OpenEntry(record, guided);
  co_yield opened;
  // The value is read only after the wait; empty text means success.
  if (!opened->Value().empty()) {
    engine::Debug::LogWarning("studio: the set-up of \"" + item->Name + "\" could not be opened: " + opened->Value());
    co_return;
  }
  if (const auto live = set.lock()) live->applied = true;
  engine::Debug::Log("studio: the set-up of \"" + item->Name + "\" is open");
  const std::shared_ptr<StudioOpening> opening = page->Opening();
  // The wait follows this one opening; a null one counts as closed.
  const engine::WaitUntil closed{[opening] { return opening == nullptr || opening->IsClosed(); }};
  co_yield closed;
}

}  // namespace

engine::IEnumerator StudioPageRoutines::CreatePathRoutine(const std::string&) { return Finished(); }

engine::IEnumerator StudioPageRoutines::CreateOverlayHideRoutine() { return Finished(); }

engine::IEnumerator StudioPageRoutines::CreatePairsRoutine(std::vector<NamePair>, std::int32_t,
                                                           std::function<void()>) {
  return Finished();
}

engine::IEnumerator StudioPageRoutines::CreateItemAfterImportRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                                     const std::shared_ptr<ItemHandlerSet>& set) {
  // Without a host function the empty reference ends in OpenOnPage's warning.
  return OpenOnPage(host_ ? host_() : engine::Ref<engine::GameObject>(), item, set, true);
}

engine::IEnumerator StudioPageRoutines::CreateMainInitRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                              const std::shared_ptr<ItemHandlerSet>& set,
                                                              std::int32_t mode, const std::string&) {
  return OpenOnPage(host_ ? host_() : engine::Ref<engine::GameObject>(), item, set, mode == 0);
}

}  // namespace appweave::player
