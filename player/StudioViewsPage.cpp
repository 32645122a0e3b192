#include "player/StudioViewsPage.h"

#include <exception>

#include "app/core/AppState.h"
#include "app/core/AvatarServices.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Texture2D.h"
#include "player/CharacterTemplate.h"

namespace appweave::player {

namespace {

using TextResult = AsyncResult<std::string>;

// The side panels' slider rows bind through a panel component; this one prepares no document.
class StudioSliderBinder final : public ui::UiPanelBase {};

// Blank pictures of the joint maps' sizes (the markers carry the assignments).
constexpr int kBodyPictureWidth = 512;
constexpr int kBodyPictureHeight = 1024;
constexpr int kHandPictureSize = 512;

// Completes the result once the opening is open (or closed without opening).
engine::IEnumerator AwaitOpen(std::weak_ptr<StudioOpening> opening, std::shared_ptr<TextResult> result) {
  const engine::WaitUntil settled{[opening] {
    const auto live = opening.lock();
    return live == nullptr || live->IsOpen() || live->IsClosed();
  }};
  co_yield settled;
  const auto live = opening.lock();
  result->SetResult(live != nullptr && live->IsOpen() ? std::string() : std::string("the studio could not open"));
}

}  // namespace

std::shared_ptr<AsyncResult<std::string>> StudioViewsPage::Open(const std::string& avatar, bool guided) {
  if (opening_ != nullptr && !opening_->IsClosed()) return TextResult::Completed("the studio is already open");
  const auto& workspace = AppState::CurrentWorkspace;
  if (workspace == nullptr) return TextResult::Completed("there is no workspace");
  std::shared_ptr<AvatarDescriptorRecord> record;
  for (const auto& candidate : workspace->Avatars) {
    if (candidate != nullptr && (avatar.empty() ? candidate->Selected : candidate->Name == avatar)) {
      record = candidate;
      break;
    }
  }
  if (record == nullptr) {
    return TextResult::Completed(avatar.empty() ? "no avatar is selected" : "no avatar is named \"" + avatar + "\"");
  }
  std::shared_ptr<AvatarDescriptor> descriptor;
  try {
    descriptor = AvatarServices::ToAvatarDescriptor(*record);
    descriptor->definition =
        AvatarServices::DefinitionFromAvatarFile(StoragePaths::ResolveRelative(*workspace, record->avatarFilePath));
  } catch (const std::exception& error) {
    return TextResult::Completed(error.what());
  }

  if (panel_ == nullptr) {
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
    LoadUiDocument(StudioEditorNames::kDocument)->CloneTree(panel_->visualTree());
    engine::VisualElement* editor = panel_->visualTree().Q(StudioEditorNames::kEditorRoot);
    if (editor == nullptr) return TextResult::Completed("the studio editor document has no editor root");
    root_ = editor->shared_from_this();
    binder_ = gameObject()->AddComponent<StudioSliderBinder>();
    binder_->SetEnabled(false);
  }
  if (characterTemplate_ == nullptr) {
    characterTemplate_ = CharacterTemplate::Build();
    characterTemplate_->SetActive(false);
  }
  engine::Panel* panel = panel_.get();
  StudioOpeningOptions options;
  options.descriptor = descriptor;
  options.request = std::make_shared<StudioOpenRequest>();
  options.editMode = !guided;
  options.pixelScale = [panel] { return panel->scale(); };
  options.pointerOver = [panel](const engine::VisualElement& element) {
    const engine::Vector3 mouse = engine::Input::mousePosition();
    for (const engine::VisualElement* e = panel->Pick(panel->ScreenToPanel(engine::Vector2(mouse.x, mouse.y)));
         e != nullptr; e = e->parent()) {
      if (e == &element) return true;
    }
    return false;
  };
  options.clipSet = ClipSets::Create(characterTemplate_);
  options.panel = binder_.get();
  options.bodyTexture = engine::Texture2D::Create(kBodyPictureWidth, kBodyPictureHeight);
  options.handTexture = engine::Texture2D::Create(kHandPictureSize, kHandPictureSize);
  options.writeBack = [] {
    if (AppState::CurrentWorkspace != nullptr) JsonStore::Save(*AppState::CurrentWorkspace);
  };
  opening_ = std::make_shared<StudioOpening>(SelfAs<engine::MonoBehaviour>(), root_, std::move(options));
  StartCoroutine(StudioOpening::MainInitRoutine(opening_));
  auto result = std::make_shared<TextResult>();
  StartCoroutine(AwaitOpen(opening_, result));
  return result;
}

void StudioViewsPage::OnDestroy() {
  if (opening_ != nullptr) opening_->Abort();
  opening_.reset();
  panel_.reset();
  if (characterTemplate_ != nullptr) engine::Object::Destroy(characterTemplate_);
}

}  // namespace appweave::player
