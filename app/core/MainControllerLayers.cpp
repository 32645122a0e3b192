// The main controller's character layer watcher, calibration preview watcher and the entry edit
// routine starter.
#include <memory>

#include "app/avatar/AvatarComponent.h"
#include "app/core/ItemEditRoutine.h"
#include "app/core/LayerToggle.h"
#include "app/core/MainController.h"
#include "app/core/PreviewProfileWatch.h"
#include "app/foundation/ValueWatch.h"

namespace appweave {

// Wires two observers to helper objects and starts entry editing. Each helper is held by a shared
// pointer inside the lambdas of its coroutine, which keeps it alive after the set-up method
// returns. The getter and the reaction share that one helper, so state it keeps between calls is
// seen by both.
void MainController::SetUpLayerWatcher() {
  auto toggle = std::make_shared<LayerToggle>(SelfAs<MainController>());
  StartCoroutine(ValueWatch::Observe([toggle] { return toggle->GetState(); },
                                     [toggle](const auto&) { toggle->Apply(); }));
}

void MainController::SetUpCharacterWatcher() {
  auto watch = std::make_shared<PreviewProfileWatch>(SelfAs<MainController>());
  previewWatch_ = watch;
  StartCoroutine(ValueWatch::Observe([watch] { return watch->IsCalibrating(); }, [watch](const bool&) { watch->Apply(); }));
}

// previewWatch_ does not own the helper, so it has to be locked first. Before set-up, or once the
// helper is gone, the result is an empty list.
std::vector<engine::Ref<engine::GameObject>> MainController::PreviewObjects() const {
  const std::shared_ptr<PreviewProfileWatch> watch = previewWatch_.lock();
  return watch ? watch->PreviewObjects : std::vector<engine::Ref<engine::GameObject>>();
}

engine::IEnumerator MainController::CreateObjectRoutine(std::shared_ptr<AvatarDescriptorRecord> entry,
                                                        std::shared_ptr<IEntryEditor> editor) {
  return ItemEditRoutine::Create(SelfAs<MainController>(), std::move(entry), std::move(editor));
}

}  // namespace appweave
