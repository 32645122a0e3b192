// The add routine: an imported avatar shown to the user, built once to prove that its file
// loads, then committed to the workspace under a unique name.
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/JsonStore.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TextUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitForSeconds.h"

namespace appweave {

// A new dialog starts with a callback that does nothing, so an outcome can be reported before a
// caller has set its own.
AvatarAddDialog::AvatarAddDialog() {
  static const std::function<void(const std::string&)> ignore = [](const std::string&) {};
  ReportOutcome = ignore;
}

namespace SceneObjects {
namespace {

// What the import callback reported.
struct AvatarAddState {
  bool Success = false;
  std::shared_ptr<AvatarDescriptorRecord> Descriptor;
  std::optional<std::string> Detail;
  std::optional<std::string> Message;
};

// Makes an optional view callback something the routine can co_yield: an unset one gives a null
// item, and the routine carries on without that view.
template <class View, class... Args>
engine::YieldItem Show(const View& view, Args&&... args) {
  if (!view) return engine::YieldItem(nullptr);
  return view(std::forward<Args>(args)...);
}

void Report(AvatarAddDialog& dialog, const std::string& outcome) {
  if (dialog.ReportOutcome) dialog.ReportOutcome(outcome);
}

}  // namespace

// Takes its arguments by value because the coroutine runs on after the call returns. A successful
// import leaves a temporary avatar file behind, so the exits for a refusal and for a failed trial
// build delete it before they report.
engine::IEnumerator CreateLoadRoutine(engine::Ref<engine::MonoBehaviour> owner, std::string path,
                                      std::shared_ptr<AvatarAddDialog> dialog, bool select) {
  auto state = std::make_shared<AvatarAddState>();
  co_yield Show(dialog->ShowProgress, path);
  co_yield engine::WaitForSeconds{0.5f};
  const engine::Coroutine import = owner->StartCoroutine(CreateImportRoutine(
      path, [state](bool success, std::shared_ptr<AvatarDescriptorRecord> d, std::optional<std::string> detail,
                    std::optional<std::string> message) {
        state->Success = success;
        state->Descriptor = std::move(d);
        state->Detail = std::move(detail);
        state->Message = std::move(message);
      }));
  co_yield import;

  // The two texts go different ways: Detail to the log and the failure view, Message to the
  // dialog's outcome callback, as an empty string when there is none.
  if (!state->Success) {
    engine::Debug::LogError(std::string(CoreTexts::kAddA1) + path + std::string(CoreTexts::kAddA2) +
                            state->Detail.value_or(std::string(CoreTexts::kAddA3)) + std::string(CoreTexts::kAddA4));
    Report(*dialog, state->Message.value_or(std::string()));
    co_yield Show(dialog->ShowFailure, path, state->Detail);
    co_return;
  }
  co_yield Show(dialog->AskConfirm, state->Descriptor);

  const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
  // Read after the confirm view has been waited for. With no such view set, the value the dialog
  // already held decides.
  if (!dialog->Accepted) {
    if (ws) ws->DeleteTempAvatar();
    Report(*dialog, std::string(CoreTexts::kAddCancelled));
    co_return;
  }
  ComponentHolder holder;
  BuildFromDescriptor(state->Descriptor, holder, true, true);
  MessageQueue::PostDefault(std::string(CoreTexts::kAddB1) + TextUtil::Wrap(path));
  if (!holder.Value) {
    if (ws) ws->DeleteTempAvatar();
    Report(*dialog, std::string(CoreTexts::kImportL1));
    co_return;
  }
  // The trial object has shown that the file builds; the workspace keeps the descriptor, not this
  // object.
  engine::Object::Destroy(holder.Value->gameObject());
  if (!ws) throw InvalidOperationError("Adding an avatar needs a current workspace");
  AvatarDescriptorRecord& descriptor = *state->Descriptor;
  std::vector<std::string> names;
  for (const auto& avatar : ws->Avatars) names.push_back(avatar ? avatar->Name : std::string());
  // The name becomes part of a file name: it is made safe before it is made unique.
  descriptor.Name = StoragePaths::MakeUniqueName(StoragePaths::ToSafeFileName(descriptor.Name), names);
  // The commit needs the final name, and the path it returns replaces the temporary one in the
  // descriptor. This has to come before the save, or the stored workspace would point to the
  // temporary file.
  descriptor.avatarFilePath = ws->CommitTempAvatar(descriptor.Name);
  if (select) {
    RecordSelection::SelectOnlyAndAdd(ws->Avatars, state->Descriptor);
  } else {
    ws->Avatars.push_back(state->Descriptor);
  }
  JsonStore::Save(*ws);
  MessageQueue::Post(TextUtil::Wrap(descriptor.Name) + std::string(CoreTexts::kAddedSuffix), MessageKind::Success);
  Report(*dialog, std::string(CoreTexts::kAddSucceeded));
}

}  // namespace SceneObjects
}  // namespace appweave
