// The details of what the library lists select: the scene avatars' opacity, the selected body
// description (title, height and arm span; its adjustments beside), the take block, and the
// selected avatar (title, bone count, its solver option and a button that puts it into the scene).
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/StoredAvatarDefinition.h"
#include "app/avatar/AvatarComponent.h"
#include "app/avatar/SolverHost.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/SelectionLookup.h"
#include "app/ui/browser/PageItemRequests.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/SolverOptionRules.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::browser {

using engine::VisualElement;

struct BrowserPages::SelectionDetails {
  engine::Foldout* DescriptionBlock = nullptr;
  engine::TextElement* FirstMeasureLabel = nullptr;
  engine::TextElement* SecondMeasureLabel = nullptr;
  engine::Foldout* AvatarBlock = nullptr;
  VisualElement* Page = nullptr;
  engine::TextElement* AvatarItemCountLabel = nullptr;
  BrowserPages* Owner = nullptr;
  engine::Toggle* OptionToggle = nullptr;

  // The definition the selected avatar's record stores, read once per stored text (the toggle's
  // watcher sees one object until the text changes). An avatar without a stored set-up that is in
  // the scene has the definition its avatar file gave the live avatar. Null otherwise.
  std::shared_ptr<AvatarDescriptorRecord> DefinitionAvatar;
  std::string DefinitionText;
  const ISkeletonDefinitionA* DefinitionSource = nullptr;
  std::shared_ptr<SkeletonDefinitionA> Definition;

  // The live avatar's first-generation definition when the live avatar was built from avatar.
  const SkeletonDefinitionA* LiveDefinition(const AvatarDescriptorRecord& avatar) const {
    const engine::Ref<MainController>& controller = Owner->Controller;
    if (!controller || !controller->LiveAvatar || !controller->LiveAvatar->solverHost) return nullptr;
    const std::shared_ptr<AvatarDescriptor>& built = controller->LiveAvatar->descriptor();
    if (!built || built->Id != avatar.Id) return nullptr;
    return dynamic_cast<const SkeletonDefinitionA*>(controller->LiveAvatar->solverHost->Definition().get());
  }

  std::shared_ptr<SkeletonDefinitionA> SelectedDefinition() {
    const std::shared_ptr<AvatarDescriptorRecord> avatar = SelectedAvatar();
    if (!avatar) return nullptr;
    const SkeletonDefinitionA* live = avatar->definitionJson.empty() ? LiveDefinition(*avatar) : nullptr;
    if (avatar != DefinitionAvatar || avatar->definitionJson != DefinitionText || live != DefinitionSource) {
      DefinitionAvatar = avatar;
      DefinitionText = avatar->definitionJson;
      DefinitionSource = live;
      Definition = live ? SkeletonDefinitionA::Create(live) : StoredAvatarDefinition::Read(*avatar);
      if (live) {
        std::string names;
        for (std::size_t i = 0; i < avatar->boneNames.size(); ++i) names += (i > 0 ? "," : "") + avatar->boneNames[i];
        if (Definition && Definition->NodeNames().empty()) Definition->SetNodeNames(std::move(names));
      }
    }
    return Definition;
  }

  // The toggle's change: reported always; with a definition, a copy of it gets the new flag
  // and becomes the avatar's stored set-up, the live avatar's solver takes its solver data, and
  // the workspace is saved. The definition read before is never changed in place.
  void ApplyOption(bool previous, bool value) {
    Telemetry::Send(UsageEvents::kAvatars, UsageEvents::kChanged,
                    {{std::string(BrowserTexts::kKeySetting), std::string(BrowserTexts::kSolverOptionToggle)},
                     {std::string(BrowserTexts::kKeyPrevious), previous},
                     {std::string(BrowserTexts::kKeyValue), value}});
    const std::shared_ptr<SkeletonDefinitionA> current = SelectedDefinition();
    if (!current) return;
    // A stored set-up always has solver data; a live definition may not have it yet.
    const std::shared_ptr<SkeletonDefinitionA> copy = ui::SolverOptionRules::WithOptionFlag(*current, value);
    if (!copy) return;
    StoredAvatarDefinition::Store(*DefinitionAvatar, *copy);
    DefinitionText = DefinitionAvatar->definitionJson;
    DefinitionSource = nullptr;
    Definition = copy;
    const engine::Ref<MainController>& controller = Owner->Controller;
    if (controller && controller->LiveAvatar && controller->LiveAvatar->solverHost) {
      controller->LiveAvatar->solverHost->SetSolverData(*copy->Data());
    }
    if (AppState::CurrentWorkspace) JsonStore::Save(*AppState::CurrentWorkspace);
  }

  void AddAvatarToScene() const {
    if (!Owner->Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
    std::shared_ptr<IEntryEditor> editor = CurrentItemRequests()->MakeItemFilter();
    if (!editor) {
      engine::Debug::LogWarning("BrowserPages: no studio panel to put the avatar into the scene");
      return;
    }
    Owner->StartCoroutine(Owner->Controller->CreateObjectRoutine(SelectedAvatar(), std::move(editor)));
  }
};

std::size_t BrowserPages::CountItems(std::string_view list) {
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

// A value label inside a named row of scope.
static engine::TextElement& RowValue(VisualElement& scope, std::string_view row) {
  return ui::ElementQuery::Require<engine::TextElement>(ui::ElementQuery::Require(scope, row), BrowserTexts::kRowValue);
}

void BrowserPages::BuildSelectionDetails() {
  details_ = std::make_shared<SelectionDetails>();
  SelectionDetails* self = details_.get();
  self->Owner = this;
  self->Page = &ui::ElementQuery::Require(GetRootElement(*this), BrowserTexts::kDetailsPage);
  VisualElement& page = *self->Page;

  VisualElement* opacityRow = &ui::ElementQuery::Require(page, BrowserTexts::kOpacityRow);
  SliderFieldBinding opacity;
  opacity.LabelText = std::string(BrowserTexts::kOpacityLabel);
  opacity.OnChange = [](float value) { AppState::Settings->AvatarOpacity = value; };
  opacity.Value = AppState::Settings->AvatarOpacity;
  opacity.Low = 0.0f;
  opacity.High = 1.0f;
  opacity.Precision = 10.0f;
  BindSliderField(*opacityRow, opacity);
  TrackSliderDrag(*opacityRow, [](float before, float after) {
    const float b = Telemetry::Round(before, 1);
    const float a = Telemetry::Round(after, 1);
    if (a == b) return;
    Telemetry::Send(UsageEvents::kDescriptions, UsageEvents::kChanged,
                    {{std::string(BrowserTexts::kKeySetting), std::string(BrowserTexts::kSettingOpacity)},
                     {std::string(BrowserTexts::kKeyPrevious), b},
                     {std::string(BrowserTexts::kKeyValue), a}});
  });

  self->DescriptionBlock = &ui::ElementQuery::Require<engine::Foldout>(page, BrowserTexts::kDescriptionBlock);
  self->FirstMeasureLabel = &RowValue(*self->DescriptionBlock, BrowserTexts::kMeasureRowA);
  self->SecondMeasureLabel = &RowValue(*self->DescriptionBlock, BrowserTexts::kMeasureRowB);
  StartCoroutine(ValueWatch::Observe(
      [] {
        const std::shared_ptr<TakeDetails> entry = SelectedDescription();
        return std::tuple<std::shared_ptr<TakeDetails>, std::optional<std::string>>(
            entry, entry ? std::optional<std::string>(entry->Name) : std::nullopt);
      },
      [self](const std::tuple<std::shared_ptr<TakeDetails>, std::optional<std::string>>& value) {
        const std::shared_ptr<TakeDetails>& entry = std::get<0>(value);
        SetShown(entry != nullptr, *self->DescriptionBlock);
        if (!entry) return;
        self->DescriptionBlock->SetText(entry->Name);
        self->FirstMeasureLabel->SetText(FormatMeasure(GetBodyMeasureA(*entry)));
        self->SecondMeasureLabel->SetText(FormatMeasure(GetBodyMeasureB(*entry)));
      }));
  BuildAdjustmentBlock(*self->DescriptionBlock);
  BuildTakeBlock(ui::ElementQuery::Require<engine::Foldout>(page, BrowserTexts::kTakeBlock));

  self->AvatarBlock = &ui::ElementQuery::Require<engine::Foldout>(page, BrowserTexts::kAvatarBlock);
  self->AvatarItemCountLabel = &RowValue(*self->AvatarBlock, BrowserTexts::kItemCountRow);
  // The definition is part of the key: one stored (or put into the scene) later shows its count.
  using AvatarKey = std::tuple<std::shared_ptr<AvatarDescriptorRecord>, std::optional<std::string>,
                               std::shared_ptr<SkeletonDefinitionA>>;
  StartCoroutine(ValueWatch::Observe(
      [self] {
        const std::shared_ptr<AvatarDescriptorRecord> avatar = SelectedAvatar();
        return AvatarKey(avatar, avatar ? std::optional<std::string>(avatar->Name) : std::nullopt,
                         self->SelectedDefinition());
      },
      [self, opacityRow](const AvatarKey& value) {
        const std::shared_ptr<AvatarDescriptorRecord>& avatar = std::get<0>(value);
        SetShown(avatar != nullptr, *self->AvatarBlock);
        opacityRow->SetEnabled(avatar != nullptr);
        if (!avatar) return;
        self->AvatarBlock->SetText(avatar->Name);
        // The items are the comma-separated parts of the definition's item list; an avatar without
        // a stored definition keeps the last count.
        if (const std::shared_ptr<SkeletonDefinitionA> definition = self->SelectedDefinition()) {
          self->AvatarItemCountLabel->SetText(std::to_string(CountItems(definition->NodeNames())));
        }
      }));

  self->OptionToggle = &ui::ElementQuery::Require<engine::Toggle>(*self->AvatarBlock, BrowserTexts::kSolverOptionToggle);
  ui::SolverOptionRules::WatchSelection(*self->OptionToggle, *this, [self] { return self->SelectedDefinition(); },
                                        [] { return false; });
  self->OptionToggle->RegisterValueChangedCallback(
      [self](engine::ChangeEvent<bool>& event) { self->ApplyOption(event.previousValue, event.newValue); });
  OnClick(ui::ElementQuery::Require(*self->AvatarBlock, BrowserTexts::kAddAvatarButton),
          [self] { self->AddAvatarToScene(); });
  BrowserPages* owner = this;
  OnClick(ui::ElementQuery::Require(*self->AvatarBlock, BrowserTexts::kSetUpAvatarButton),
          [owner] { owner->OpenAvatarSetUp(SelectedAvatar()); });
}

}  // namespace appweave::browser
