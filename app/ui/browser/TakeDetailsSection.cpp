/*
 * Keeps the take editor's details pane in step with the selected take, the list's chosen rows and
 * the trim range. Build looks up the controls, then starts watches on the page that compare small
 * keys and call a Refresh method when a key changes. The refreshes get their takes and clip anew
 * through GetActionTakes and GetCurrentClip instead of keeping copies. The crop, copy, import,
 * studio and export buttons are wired in Build as well, and act on whatever is selected at the
 * click.
 */
#include "app/ui/browser/TakeDetailsSection.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeListSection.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/seams/OptionRowBinder.h"
#include "app/ui/framework/seams/StudioTakeOpener.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"

namespace appweave::browser {

namespace {

namespace T = TakeEditorTexts;
using engine::VisualElement;
using ui::UiPanelBase;

// The value label of a detail row. Values are names of takes, avatars and descriptions or plain
// figures: shown as written, never read as markup.
engine::Label& ValueOf(VisualElement& scope, std::string_view row) {
  engine::Label& value =
      ui::ElementQuery::RequireWithClass<engine::Label>(ui::ElementQuery::Require(scope, row), T::kValueClass);
  value.enableRichText = false;
  return value;
}

std::string RangeText(std::int32_t frame, float seconds) {
  char text[96];
  std::snprintf(text, sizeof text, T::kRangeFormat.data(), static_cast<int>(frame),
                TakeEditorPanel::FormatTime(seconds).c_str());
  return text;
}

// Shows the time in the machine's local time zone. The formatted date has to fit 63 characters
// plus the terminator, because strftime leaves the buffer undefined when it does not.
std::string DateText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::strftime(text, sizeof text, T::kDateFormat.data(), &local);
  return text;
}

}  // namespace

// The range is given in fractions of the clip, and n frames make n - 1 steps. With 101 frames,
// 0.25 to 0.75 spans 50 steps and passes; 0.5 to 0.505 spans half a step and fails, and 0 to 1
// fails because nothing would be cut. A clip of one frame has no steps, so it can't be cropped.
bool TakeDetailsSection::CanCrop(std::int32_t frameCount, float start, float end) {
  return static_cast<float>(frameCount - 1) * (end - start) >= 1.0f && (start > 0.0f || end < 1.0f);
}

std::vector<std::shared_ptr<TakeRecord>> TakeDetailsSection::GetActionTakes() const {
  // Chosen rows win even when the selected take is not among them.
  std::vector<std::shared_ptr<TakeRecord>> takes = Owner->List()->SelectedItems();
  if (!takes.empty()) return takes;
  if (auto selected = TakeEditorPanel::GetSelectedTake()) takes.push_back(std::move(selected));
  return takes;
}

// Callers use the result without a null check. That works because FallbackClip is created with the
// section; clearing it would break them while no clip is loaded.
std::shared_ptr<RecordedClip> TakeDetailsSection::GetCurrentClip() const {
  std::shared_ptr<RecordedClip> clip = Owner->GetLoadedClip();
  return clip ? clip : FallbackClip;
}

// With no action takes the area is hidden and the export button disabled. With one that is also
// the selected take, the detail groups show and the summary hides. With one other row, or with
// several, the summary replaces the details: a name for one, a count for more.
void TakeDetailsSection::RefreshSelectionSummary() {
  const auto takes = GetActionTakes();
  const auto n = static_cast<std::int32_t>(takes.size());
  const bool single = n == 1 && takes[0] == TakeEditorPanel::GetSelectedTake();
  UiPanelBase::SetShown(n > 0, {ActionArea, ExportFoldout});
  UiPanelBase::SetShown(n > 0 && !single, *SummaryLabel);
  if (n == 1) {
    SummaryLabel->SetText(takes[0]->Name);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, T::kMultiTakeFormat.data(), static_cast<int>(n));
    SummaryLabel->SetText(text);
  }
  for (VisualElement* group : DetailGroups) UiPanelBase::SetShown(single, *group);
  if (n < 2) {
    ExportButton->SetText(std::string(T::kExportOneText));
  } else {
    char text[64];
    std::snprintf(text, sizeof text, T::kExportManyFormat.data(), static_cast<int>(n));
    ExportButton->SetText(text);
  }
  ExportButton->SetEnabled(n > 0);
}

void TakeDetailsSection::OnListSelectionChanged() {
  RefreshSelectionSummary();
  // Two or more chosen rows open the export options; going back to fewer leaves the foldout as it
  // is.
  if (Owner->List()->SelectedItems().size() >= 2) ExportFoldout->SetValue(true);
}

// Makes the list's choice follow the selected take. The rows are refreshed even when the take is
// null, but the choice is then left alone.
void TakeDetailsSection::SyncListSelection(const std::shared_ptr<TakeRecord>& take) {
  engine::ListView& view = Owner->GetTakeListView();
  view.RefreshItems();
  if (!take) return;
  // A choice that already contains the take stays, so several chosen rows are not cut down to one.
  for (const auto& item : Owner->List()->SelectedItems()) {
    if (item == take) return;
  }
  const auto& takes = Holder->Takes;
  // The position in the workspace's list is passed on as the row index, so the view has to show
  // the takes in that same order.
  for (std::size_t i = 0; i < takes.size(); ++i) {
    if (takes[i] == take) view.SetSelection(static_cast<int>(i));
  }
}

void TakeDetailsSection::RefreshDetails() {
  // Runs before the early return, because the summary and the export button also have to follow
  // when no take is selected.
  RefreshSelectionSummary();
  const std::shared_ptr<TakeRecord> take = TakeEditorPanel::GetSelectedTake();
  if (!take) return;
  const std::shared_ptr<RecordedClip> clip = GetCurrentClip();
  NameLabel->SetText(take->Name);
  DurationLabel->SetText(TakeEditorPanel::FormatTime(clip->Duration()));
  FramesLabel->SetText(std::to_string(clip->FrameCount()));
  FrameRateLabel->SetText(std::to_string(static_cast<int>(RecordedClip::kFramesPerSecond)));
  if (take->DetailsSnapshot) DetailsNameLabel->SetText(take->DetailsSnapshot->Name);
  CreatedLabel->SetText(DateText(take->GetTimestamp()));
  UiPanelBase::SetShown(!TakeEditorPanel::HasData(*take), *EmptyMark);
  UiPanelBase::SetShown(TakeEditorPanel::HasData(*take), *DataMark);
  if (TakeEditorPanel::HasData(*take) && take->AvatarSnapshot) AvatarLabel->SetText(take->AvatarSnapshot->Name);
}

// Times scale the clip's duration: with 10 seconds and a range of 0.25 to 0.75, the rows get 2.5,
// 7.5 and a length of 5 seconds. Frames come from FrameWindow instead, and the length row
// subtracts the two frame numbers shown, so the three rows agree.
void TakeDetailsSection::RefreshRangeLabels(float start, float end, std::int32_t frameCount) {
  const float d = GetCurrentClip()->Duration();
  const FrameWindow window = FrameWindow::Of(frameCount, start, end);
  const auto startFrame = static_cast<std::int32_t>(window.First);
  const auto endFrame = static_cast<std::int32_t>(window.End);
  RangeStartLabel->SetText(RangeText(startFrame, d * start));
  RangeEndLabel->SetText(RangeText(endFrame, d * end));
  RangeLengthLabel->SetText(RangeText(endFrame - startFrame, d * (end - start)));
  CropButton->SetEnabled(CanCrop(frameCount, start, end));
}

void TakeDetailsSection::OpenInStudio() {
  const std::shared_ptr<TakeRecord> take = TakeEditorPanel::GetSelectedTake();
  if (!take) return;
  const std::shared_ptr<ui::IStudioTakeOpener> studio = ui::StudioTakeOpenerSeam::Current();
  if (!studio) {
    engine::Debug::LogWarning(T::kNoStudioLog);
    return;
  }
  Owner->StartCoroutine(TakeReviewController::CreateRangeEditRoutine(take, studio->MakeItemFilterWith(take->Name)));
}

void TakeDetailsSection::ExportActionTakes(SettingsDataSubsection& options) {
  Owner->StartExport(GetActionTakes(), options, T::kSourceDetails);
}

std::shared_ptr<TakeDetailsSection> TakeDetailsSection::Build(TakeEditorPanel& page) {
  auto section = std::make_shared<TakeDetailsSection>();
  TakeDetailsSection& s = *section;
  s.Owner = &page;
  // Taken once: SyncListSelection looks up its rows in this workspace, and the shared pointer
  // keeps it alive as long as the section.
  s.Holder = AppState::CurrentWorkspace;
  if (!s.Holder) throw engine::NullReferenceException("TakeEditorPanel: no workspace is open");
  VisualElement& root = UiPanelBase::GetRootElement(page);
  s.Section = &ui::ElementQuery::Require(root, T::kDetailsSection);
  VisualElement& area = *s.Section;
  s.ActionArea = &ui::ElementQuery::Require(area, T::kActionArea);
  s.ExportFoldout = &ui::ElementQuery::Require<engine::Foldout>(area, T::kExportFoldout);
  s.SummaryLabel = &ui::ElementQuery::Require<engine::Label>(area, T::kSummaryLabel);
  s.DetailGroups = {&ui::ElementQuery::Require(area, T::kDetailGroupA), &ui::ElementQuery::Require(area, T::kDetailGroupB),
                    &ui::ElementQuery::Require(area, T::kDetailGroupC)};
  s.ExportButton = &ui::ElementQuery::Require<engine::Button>(area, T::kExportButton);
  s.NameLabel = &ValueOf(area, T::kNameRow);
  s.DurationLabel = &ValueOf(area, T::kDurationRow);
  s.FramesLabel = &ValueOf(area, T::kFramesRow);
  s.FrameRateLabel = &ValueOf(area, T::kFrameRateRow);
  s.DetailsNameLabel = &ValueOf(area, T::kDetailsNameRow);
  s.CreatedLabel = &ValueOf(area, T::kCreatedRow);
  s.AvatarLabel = &ValueOf(area, T::kAvatarRow);
  s.EmptyMark = &ui::ElementQuery::Require(area, T::kEmptyMark);
  s.DataMark = &ui::ElementQuery::Require(area, T::kDataMark);

  // The lambdas below capture this raw pointer and do not keep the section alive, so the returned
  // pointer has to be held while the page can still run them.
  TakeDetailsSection* self = section.get();
  engine::ListView& view = page.GetTakeListView();
  // Chained: the list binding may have its own listener.
  auto previous = view.selectionChanged;
  // The earlier listener runs first, so whatever it updates is in place before the summary reads
  // the chosen rows.
  view.selectionChanged = [self, previous](int index) {
    if (previous) previous(index);
    self->OnListSelectionChanged();
  };
  page.StartCoroutine(ValueWatch::Observe([] { return TakeEditorPanel::GetSelectedTake(); },
                                          [self](const std::shared_ptr<TakeRecord>& take) { self->SyncListSelection(take); }));
  page.StartCoroutine(ValueWatch::Observe(
      [self] {
        const auto take = TakeEditorPanel::GetSelectedTake();
        const auto items = self->Owner->List()->SelectedItems();
        // The key holds values besides the take pointer, so a rename within the same take is
        // noticed too. While the selected take's clip is not loaded, the frame count is the
        // fallback clip's; a clip of 300 frames arriving later changes the key and refreshes the
        // length and frame labels.
        return std::tuple<std::shared_ptr<TakeRecord>, std::string, std::string, std::int32_t, std::string>(
            take, take ? take->Name : std::string(),
            take && take->AvatarSnapshot ? take->AvatarSnapshot->Name : std::string(),
            self->GetCurrentClip()->FrameCount(), items.empty() ? std::string() : items.front()->Name);
      },
      [self](const auto&) { self->RefreshDetails(); }));

  s.RangeStartLabel = &ValueOf(area, T::kRangeStartRow);
  s.RangeEndLabel = &ValueOf(area, T::kRangeEndRow);
  s.RangeLengthLabel = &ValueOf(area, T::kRangeLengthRow);
  s.CropButton = &ui::ElementQuery::Require<engine::Button>(area, T::kCropButton);
  page.StartCoroutine(ValueWatch::Observe(
      [self] {
        const auto& c = self->Owner->mainController;
        // Without a controller the range is the whole clip, 0 to 1, for which CanCrop keeps the
        // crop button disabled.
        return std::tuple<float, float, std::int32_t>(c ? c->ReviewTimeMin : 0.0f, c ? c->ReviewTimeMax : 1.0f,
                                                      self->GetCurrentClip()->FrameCount());
      },
      [self](const std::tuple<float, float, std::int32_t>& key) {
        self->RefreshRangeLabels(std::get<0>(key), std::get<1>(key), std::get<2>(key));
      }));

  // Copies and the target avatar.
  UiPanelBase::OnClick(*s.CropButton, [self] { self->CropToRange(); });
  s.AvatarMenuButton = &ui::ElementQuery::Require<engine::Button>(area, T::kAvatarMenuButton);
  s.ApplyButton = &ui::ElementQuery::Require<engine::Button>(area, T::kApplyAvatarButton);
  // A change of the selected take drops the target avatar; the next watch then puts the no-avatar
  // text back and disables the apply button.
  page.StartCoroutine(ValueWatch::Observe([] { return TakeEditorPanel::GetSelectedTake(); },
                                          [self](const std::shared_ptr<TakeRecord>&) { self->TargetAvatar.reset(); }));
  page.StartCoroutine(ValueWatch::Observe(
      [self] {
        // The name is part of the key so that renaming the target also updates the menu button.
        return std::tuple<std::shared_ptr<AvatarDescriptorRecord>, std::string>(
            self->TargetAvatar, self->TargetAvatar ? self->TargetAvatar->Name : std::string());
      },
      [self](const auto& target) {
        const auto& avatar = std::get<0>(target);
        self->AvatarMenuButton->SetText(std::string(T::kAvatarMenuPrefix) +
                                        (avatar ? std::get<1>(target) : std::string(T::kNoAvatarText)));
        self->ApplyButton->SetEnabled(avatar != nullptr);
      }));
  UiPanelBase::OnClick(*s.AvatarMenuButton, [self] { self->ShowAvatarMenu(); });
  UiPanelBase::OnClick(*s.ApplyButton, [self] { self->ApplyToTargetAvatar(); });
  UiPanelBase::OnClick(ui::ElementQuery::Require(area, T::kCopyWithoutAvatarButton), [self] { self->CopyWithoutAvatar(); });
  s.ImportButton = &ui::ElementQuery::Require<engine::Button>(area, T::kImportAvatarButton);
  UiPanelBase::OnClick(*s.ImportButton, [self] { self->ImportAvatar(); });
  s.StudioButton = &ui::ElementQuery::Require<engine::Button>(area, T::kStudioButton);
  UiPanelBase::OnClick(*s.StudioButton, [self] { self->OpenInStudio(); });
  s.BindOptionToggle(page);
  // The export foldout's option row: its button exports the action takes with the global export
  // options.
  ui::OptionRowBinderSeam::Get().Bind(*s.ExportFoldout, page.GetContextMenuPanel(), page,
                                      [self](SettingsDataSubsection& options) { self->ExportActionTakes(options); });
  return section;
}

}  // namespace appweave::browser
