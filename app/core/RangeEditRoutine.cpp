#include "app/core/RangeEditRoutine.h"

#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/Workspace.h"
#include "app/foundation/JsonUtil.h"

namespace appweave::RangeEditRoutine {

engine::IEnumerator Create(std::shared_ptr<TakeRecord> item, std::shared_ptr<RangeEditor> editor) {
  if (!item || !item->AvatarSnapshot || !editor || !editor->Edit) co_return;
  const std::shared_ptr<AvatarDescriptorRecord> copy = JsonUtil::DeepCopy(item->AvatarSnapshot);
  const engine::IEnumerator edit = editor->Edit(copy);
  co_yield edit;
  if (!editor->Accepted) co_return;
  // The studio edits the entry's set-up: it is what an accepted edit keeps. The name is what the
  // take review's selection watch compares, so a renamed entry reloads the take.
  item->AvatarSnapshot->definitionJson = copy->definitionJson;
  item->AvatarSnapshot->Name = copy->Name;
  if (AppState::CurrentWorkspace) JsonStore::Save(*AppState::CurrentWorkspace);
}

}  // namespace appweave::RangeEditRoutine
