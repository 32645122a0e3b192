#include "player/StudioViewsPage.h"

#include <cmath>
#include <exception>

#include "app/core/AppState.h"
#include "app/core/AvatarServices.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/StoredAvatarDefinition.h"
#include "app/core/Workspace.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/studio/StudioDialogPanel.h"
#include "app/ui/studio/StudioOpenRoutines.h"
#include "platform/engine/base/Debug.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/Texture2D.h"
#include "player/CharacterTemplate.h"

namespace appweave::player {

std::string StudioViewsPage::LocateBone(const std::string& bone, engine::Vector2& screen, long& pixelX,
                                        long& pixelY) const {
  if (opening_ == nullptr || !opening_->IsOpen() || panel_ == nullptr) return "the studio is not open";
  const auto& view = opening_->JointView();
  if (view == nullptr || view->Element() == nullptr || !view->ViewCamera()) return "the studio has no joint view";
  const auto& joints = view->GetAvatarJoints();
  std::int32_t found = -1;
  for (std::size_t i = 0; i < joints.size() && found < 0; ++i) {
    if (joints[i] != nullptr && joints[i]->gameObject()->name() == bone) found = static_cast<std::int32_t>(i);
  }
  if (found < 0) return "the joint view's avatar has no bone named \"" + bone + "\"";
  const engine::Vector3 v = view->ViewCamera()->WorldToViewportPoint(joints[static_cast<std::size_t>(found)]->position());
  if (!(v.z > 0.0f)) return "the bone \"" + bone + "\" is behind the joint view's camera";
  panel_->UpdateStylesAndLayout();
  engine::VisualElement& element = *view->Element();
  const engine::Rect box = element.layout();
  // Viewport points count from the bottom left; the element and its shot from the top left.
  const engine::Vector2 local(box.width * v.x, box.height * (1.0f - v.y));
  screen = panel_->PanelToScreen(element.LocalToWorld(local));
  pixelX = std::lround(std::floor(local.x));
  pixelY = std::lround(std::floor(local.y));
  return {};
}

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
  // What the body list holds as the studio opens, for a script to see which joints were kept.
  if (live != nullptr && live->IsOpen() && live->JointPanels() != nullptr) {
    engine::Debug::Log("studio: open, the body list shows " + live->JointPanels()->bodyRows->GetCountText());
  }
  result->SetResult(live != nullptr && live->IsOpen() ? std::string() : std::string("the studio could not open"));
}

}  // namespace

std::shared_ptr<AsyncResult<std::string>> StudioViewsPage::Open(const std::string& avatar, bool guided) {
  // A script's open right after the close it confirmed: the close may take a few frames on a slow
  // machine, so the open waits for it (the script's own time-out ends a studio that never closes).
  if (opening_ != nullptr && !opening_->IsClosed()) {
    auto result = std::make_shared<TextResult>();
    StartCoroutine(OpenOnceClosed(avatar, guided, result));
    return result;
  }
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
  return OpenEntry(record, guided);
}

std::shared_ptr<AsyncResult<std::string>> StudioViewsPage::OpenEntry(const std::shared_ptr<AvatarDescriptorRecord>& record,
                                                                      bool guided) {
  if (opening_ != nullptr && !opening_->IsClosed()) return TextResult::Completed("the studio is already open");
  const auto& workspace = AppState::CurrentWorkspace;
  if (workspace == nullptr) return TextResult::Completed("there is no workspace");
  if (record == nullptr) return TextResult::Completed("there is no avatar to open");
  std::shared_ptr<AvatarDescriptor> descriptor;
  try {
    descriptor = AvatarServices::ToAvatarDescriptor(*record);
    descriptor->definition =
        AvatarServices::DefinitionFromAvatarFile(StoragePaths::ResolveRelative(*workspace, record->avatarFilePath));
    // A set-up written by an earlier apply is what the studio edits now.
    StoredAvatarDefinition::Restore(*record, *descriptor->definition);
  } catch (const std::exception& error) {
    return TextResult::Completed(error.what());
  }

  if (panel_ == nullptr) {
    panel_ = std::make_shared<engine::Panel>();
    panel_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
    // The panel's own root spans the screen: only the editor and its dialog take the pointer.
    panel_->visualTree().pickingMode = engine::PickingMode::Ignore;
    LoadUiDocument(StudioEditorNames::kDocument)->CloneTree(panel_->visualTree());
    engine::VisualElement* editor = panel_->visualTree().Q(StudioEditorNames::kEditorRoot);
    if (editor == nullptr) return TextResult::Completed("the studio editor document has no editor root");
    root_ = editor->shared_from_this();
    if (!binder_) {
      binder_ = gameObject()->AddComponent<StudioSliderBinder>();
      binder_->SetEnabled(false);
    }
    // The close questions show on the studio's own dialog page, above the editor.
    if (!dialog_) dialog_ = gameObject()->AddComponent<StudioDialogPanel>();
    dialog_->AttachTo(panel_->visualTree());
  }
  if (characterTemplate_ == nullptr) {
    characterTemplate_ = CharacterTemplate::Build();
    characterTemplate_->SetActive(false);
  }
  const std::weak_ptr<engine::Panel> panel = panel_;
  StudioOpeningOptions options;
  options.descriptor = descriptor;
  request_ = std::make_shared<StudioOpenRequest>();
  options.request = request_;
  options.editMode = !guided;
  options.pixelScale = [panel] {
    const auto live = panel.lock();
    return live != nullptr ? live->scale() : 1.0f;
  };
  options.pointerOver = [](const engine::VisualElement& element) { return StudioOpenRoutines::PointerOver(element); };
  options.clipSet = ClipSets::Create(characterTemplate_);
  options.panel = binder_.get();
  options.bodyTexture = engine::Texture2D::Create(kBodyPictureWidth, kBodyPictureHeight);
  options.handTexture = engine::Texture2D::Create(kHandPictureSize, kHandPictureSize);
  // Apply stores the written set-up with the avatar's record and saves the workspace.
  options.writeBack = [record, weakDescriptor = std::weak_ptr<AvatarDescriptor>(descriptor)] {
    if (const auto applied = weakDescriptor.lock(); applied != nullptr && applied->definition != nullptr) {
      StoredAvatarDefinition::Store(*record, *applied->definition);
    }
    if (AppState::CurrentWorkspace != nullptr) JsonStore::Save(*AppState::CurrentWorkspace);
  };
  options.showDialog = [dialog = dialog_](std::string title, std::string text, std::shared_ptr<ui::DialogButton> first,
                                          std::shared_ptr<ui::DialogButton> second) {
    engine::Debug::Log("studio: asking \"" + title + "\"");
    return dialog->Ask(std::move(title), std::move(text), std::move(first), std::move(second));
  };
  opening_ = std::make_shared<StudioOpening>(SelfAs<engine::MonoBehaviour>(), root_, std::move(options));
  StartCoroutine(StudioOpening::MainInitRoutine(opening_));
  StartCoroutine(ReleaseOnClose(opening_));
  auto result = std::make_shared<TextResult>();
  StartCoroutine(AwaitOpen(opening_, result));
  return result;
}

engine::IEnumerator StudioViewsPage::ReleaseOnClose(std::weak_ptr<StudioOpening> opening) {
  const engine::WaitUntil closed{[opening] {
    const auto live = opening.lock();
    return live == nullptr || live->IsClosed();
  }};
  co_yield closed;
  // A newer opening (started in the same frame as this close was seen) keeps its panel.
  if (opening_ == nullptr || opening_ == opening.lock()) ReleasePanel();
}

void StudioViewsPage::ReleasePanel() {
  // The closed editor's tree goes with its panel; the dialog page attaches to the next tree.
  root_.reset();
  panel_.reset();
}

engine::IEnumerator StudioViewsPage::OpenOnceClosed(std::string avatar, bool guided, std::shared_ptr<TextResult> result) {
  const std::weak_ptr<StudioOpening> previous = opening_;
  const engine::WaitUntil closed{[previous] {
    const auto live = previous.lock();
    return live == nullptr || live->IsClosed();
  }};
  co_yield closed;
  const std::shared_ptr<TextResult> opened = Open(avatar, guided);
  co_yield opened;
  result->SetResult(opened->Value());
}

void StudioViewsPage::OnDestroy() {
  if (opening_ != nullptr) opening_->Abort();
  opening_.reset();
  ReleasePanel();
  if (characterTemplate_ != nullptr) engine::Object::Destroy(characterTemplate_);
}

}  // namespace appweave::player
