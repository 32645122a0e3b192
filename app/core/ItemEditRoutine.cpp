#include "app/core/ItemEditRoutine.h"

#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/MainController.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/foundation/JsonUtil.h"
#include "platform/engine/base/EngineException.h"

namespace appweave {

engine::IEnumerator ItemEditRoutine::Create(engine::Ref<MainController> controller,
                                            std::shared_ptr<AvatarDescriptorRecord> entry,
                                            std::shared_ptr<IEntryEditor> editor) {
  if (!entry) throw ArgumentMissingError("ItemEditRoutine: the entry is missing");
  if (!editor) throw ArgumentMissingError("ItemEditRoutine: the editor is missing");
  // The editor works on a copy so that a cancelled edit leaves nothing behind.
  const std::shared_ptr<AvatarDescriptorRecord> copy = JsonUtil::DeepCopy(entry);
  co_yield editor->Edit(copy);
  if (!editor->Accepted()) co_return;
  // The bone names are what the editor changes; everything else stays the entry's own.
  entry->boneNames = copy->boneNames;
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  if (!workspace) throw engine::NullReferenceException("ItemEditRoutine: no workspace is loaded");
  JsonStore::Save(*workspace);
  if (controller) controller->BindLiveCharacter();
}

}  // namespace appweave
