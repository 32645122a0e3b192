// The details of what the library lists select: the scene avatars' opacity, the selected body
// description (title, height and arm span; its adjustments beside), the take block, and the
// selected avatar (title, bone count, its solver option and a button that puts it into the scene).
#include <memory>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/SelectionLookup.h"
#include "app/ui/browser/StudioItemRequests.h"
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

  // The toggle's change: reported always. The avatars of this workspace carry no solver
  // definition of their own, so there is no option to write or solver to refresh.
  static void ApplyOption(bool previous, bool value) {
    Telemetry::Send(UsageEvents::kAvatars, UsageEvents::kChanged,
                    {{std::string(BrowserTexts::kKeySetting), std::string(BrowserTexts::kSolverOptionToggle)},
                     {std::string(BrowserTexts::kKeyPrevious), previous},
                     {std::string(BrowserTexts::kKeyValue), value}});
  }

  void AddAvatarToScene() const {
    if (!Owner->Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
    const std::shared_ptr<IStudioItemRequests> studio = StudioItemRequestsSeam::Current();
    std::shared_ptr<IEntryEditor> editor = studio ? studio->MakeItemFilter() : nullptr;
    if (!editor) {
      engine::Debug::LogWarning("BrowserPages: no studio panel to put the avatar into the scene");
      return;
    }
    Owner->StartCoroutine(Owner->Controller->CreateObjectRoutine(SelectedAvatar(), std::move(editor)));
  }
};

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
  StartCoroutine(ValueWatch::Observe(
      [] {
        const std::shared_ptr<AvatarDescriptorRecord> avatar = SelectedAvatar();
        return std::tuple<std::shared_ptr<AvatarDescriptorRecord>, std::optional<std::string>>(
            avatar, avatar ? std::optional<std::string>(avatar->Name) : std::nullopt);
      },
      [self, opacityRow](const std::tuple<std::shared_ptr<AvatarDescriptorRecord>, std::optional<std::string>>& value) {
        const std::shared_ptr<AvatarDescriptorRecord>& avatar = std::get<0>(value);
        SetShown(avatar != nullptr, *self->AvatarBlock);
        opacityRow->SetEnabled(avatar != nullptr);
        if (!avatar) return;
        self->AvatarBlock->SetText(avatar->Name);
        // The avatar's items are its rig's bones; one without bone names keeps the last count.
        if (!avatar->boneNames.empty()) self->AvatarItemCountLabel->SetText(std::to_string(avatar->boneNames.size()));
      }));

  self->OptionToggle = &ui::ElementQuery::Require<engine::Toggle>(*self->AvatarBlock, BrowserTexts::kSolverOptionToggle);
  ui::SolverOptionRules::WatchSelection(*self->OptionToggle, *this, [] { return std::shared_ptr<SkeletonDefinitionA>(); },
                                        [] { return false; });
  self->OptionToggle->RegisterValueChangedCallback(
      [](engine::ChangeEvent<bool>& event) { SelectionDetails::ApplyOption(event.previousValue, event.newValue); });
  OnClick(ui::ElementQuery::Require(*self->AvatarBlock, BrowserTexts::kAddAvatarButton),
          [self] { self->AddAvatarToScene(); });
}

}  // namespace appweave::browser
