// The take review's load routine: the take's character into a primary avatar slot (through the
// take-load routine of SceneObjects), then a transparent comparison copy of the same character.
// Every step that owns something releases it through a scope guard, so a routine that is stopped,
// dropped or fails part-way leaves no half-built slot in the scene and the controller's count of
// loads in progress (PendingWaits) back where it was.
#include <exception>
#include <memory>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarModel.h"
#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/SceneObjects.h"
#include "app/core/TakeReviewController.h"
#include "app/core/ViewTexts.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/TextUtil.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/VectorExt.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitForSeconds.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {
namespace {

constexpr float kSettleSeconds = 0.5f;  // scaled time before the load starts
constexpr float kGhostAlpha = 0.3f;
constexpr int kTransparentQueue = 3000;

void DestroyQuietly(const engine::Ref<engine::GameObject>& object) noexcept {
  try {
    if (object) engine::Object::Destroy(object);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}

// The load in progress: counted while it lives; at its end a loaded slot that did not become the
// controller's shown slot is destroyed.
class LoadScope {
 public:
  LoadScope(engine::Ref<TakeReviewController> controller, std::shared_ptr<TakeLoadResult> result)
      : controller_(std::move(controller)), result_(std::move(result)) {
    controller_->PendingWaits += 1;
  }
  ~LoadScope() {
    // The controller's memory outlives its destruction (the Ref keeps it), so the count is
    // restored even when the scene is being torn down.
    TakeReviewController* controller = controller_.get();
    if (result_->Slot) {
      const engine::Ref<engine::GameObject> object = result_->Slot->Object();
      const bool shown = controller_ && controller->PrimarySlot && controller->PrimarySlot->gameObject() == object;
      if (!shown) DestroyQuietly(object);
    }
    controller->PendingWaits -= 1;
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  engine::Ref<TakeReviewController> controller_;
  std::shared_ptr<TakeLoadResult> result_;
};

// The comparison slot under construction: destroyed at the end unless it became the
// controller's GhostSlot.
class GhostScope {
 public:
  GhostScope(engine::Ref<TakeReviewController> controller, engine::Ref<AvatarSlot> ghost)
      : controller_(std::move(controller)), ghost_(std::move(ghost)) {}
  ~GhostScope() {
    if (!ghost_) return;
    const bool kept = controller_ && controller_->GhostSlot == ghost_;
    if (!kept) DestroyQuietly(ghost_->gameObject());
  }
  GhostScope(const GhostScope&) = delete;
  GhostScope& operator=(const GhostScope&) = delete;

 private:
  engine::Ref<TakeReviewController> controller_;
  engine::Ref<AvatarSlot> ghost_;
};

// A see-through copy of material: alpha blended, colour alpha kGhostAlpha.
engine::Ref<engine::Material> TransparentCopy(const engine::Material& source) {
  const engine::Ref<engine::Material> copy = AvatarModel::MakeTransparentCopy(source);
  copy->SetRenderQueue(kTransparentQueue);
  const engine::Color colour = copy->HasProperty(ViewTexts::kColourProperty)
                                   ? copy->GetColor(ViewTexts::kColourProperty)
                                   : engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
  copy->SetColor(ViewTexts::kColourProperty, engine::Color(colour.r, colour.g, colour.b, kGhostAlpha));
  return copy;
}

void MakeSeeThrough(const engine::Ref<engine::GameObject>& object) {
  for (const engine::Ref<engine::Renderer>& renderer : object->GetComponentsInChildren<engine::Renderer>(true)) {
    if (!renderer->enabled()) continue;
    std::vector<engine::Ref<engine::Material>> copies;
    for (const engine::Ref<engine::Material>& material : renderer->sharedMaterials()) {
      copies.push_back(material ? TransparentCopy(*material) : engine::Ref<engine::Material>());
    }
    renderer->SetMaterials(std::move(copies));
  }
}

}  // namespace

engine::IEnumerator TakeReviewController::LoadTakeRoutine(engine::Ref<TakeReviewController> controller,
                                                         std::shared_ptr<TakeRecord> take) {
  const auto result = std::make_shared<TakeLoadResult>();
  const LoadScope load(controller, result);
  co_yield engine::WaitForSeconds{kSettleSeconds};

  {
    engine::IEnumerator inner =
        SceneObjects::CreateTakeLoadRoutine(take, controller->CharacterSetup, result, true, true);
    for (;;) {
      bool running = false;
      try {
        running = inner.MoveNext();
      } catch (...) {
        // A failing load ends like a finished one; the result tells what was reached.
        engine::Debug::LogException(std::current_exception());
      }
      if (!running) break;
      co_yield inner.Current();
    }
  }  // the inner routine is released here (its own clean-up runs when it did not complete)

  engine::Ref<AvatarSlot> primary;
  if (result->Loaded && result->Slot && result->Slot->Object()) {
    primary = result->Slot->Object()->GetComponent<AvatarSlot>();
  }
  if (!primary) {
    MessageQueue::Post(std::string(ViewTexts::kLoadFailedPrefix) + take->Name + std::string(ViewTexts::kLoadFailedSuffix),
                       MessageKind::Error);
    co_return;
  }
  if (result->SaveWorkspace && AppState::CurrentWorkspace) JsonStore::Save(*AppState::CurrentWorkspace);
  controller->PrimarySlot = primary;
  controller->ShownTake = take;

  const engine::Ref<engine::GameObject> ghostObject = engine::GameObject::Create(std::string(ViewTexts::kGhostObjectName));
  const engine::Ref<AvatarSlot> ghost = ghostObject->AddComponent<AvatarSlot>();
  {
    const GhostScope ghostScope(controller, ghost);
    ghostObject->transform()->SetParent(primary->transform(), false);
    if (take->IsEmpty()) {
      const CharacterParts character =
          SceneObjects::BindCharacter(*take->DetailsSnapshot, controller->CharacterSetup->CharacterTemplate);
      // The comparison copy only replays the take: no IK of its own.
      if (character.Pose) character.Pose->Switches().ikEnabled = false;
      TransformUtil::HideAll(character.DisplayComponents);
      character.Object->transform()->SetParent(ghostObject->transform(), false);
      const engine::Ref<AvatarModel> model = character.Object->GetComponent<AvatarModel>();
      if (model) {
        engine::IEnumerator characterLoad = ghost->LoadRoutine(model, primary->clip(), take);
        while (characterLoad.MoveNext()) co_yield characterLoad.Current();
      }
    } else {
      ComponentHolder holder;
      SceneObjects::BuildFromDescriptor(take->AvatarSnapshot, holder, false, true);
      const auto avatar = std::dynamic_pointer_cast<AvatarComponent>(holder.Value.shared());
      if (holder.Value && avatar) {
        holder.Value->transform()->SetParent(ghostObject->transform(), false);
        ghost->SetExternal(engine::Ref<AvatarComponent>(avatar), primary->readyClip(), take);
      } else {
        engine::Debug::LogError(std::string(ViewTexts::kGhostAvatarFailed) + take->Name);
      }
    }
    if (ghost->mode() != AvatarSlot::kModeNone) {
      MakeSeeThrough(ghostObject);
      ghostObject->SetActive(false);
      controller->GhostSlot = ghost;
    }
  }  // an unused comparison slot is destroyed here

  MessageQueue::Post(std::string(ViewTexts::kLoadedPrefix) + TextUtil::Wrap(take->Name) + std::string(ViewTexts::kLoadedSuffix),
                     MessageKind::Success);
}

}  // namespace appweave
