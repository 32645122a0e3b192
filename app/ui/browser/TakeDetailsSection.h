// The take editor's details: a summary when rows other than the selected take are chosen, the
// selected take's values (name, length, frames, frame rate, body description, creation time, data
// or empty, avatar), the trim range as frames and times, and the buttons that make copies of the
// take (TakeCopies.cpp) and export the action takes. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/RecordedClip.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::browser {

class TakeEditorPanel;

struct TakeDetailsSection : std::enable_shared_from_this<TakeDetailsSection> {
  TakeEditorPanel* Owner = nullptr;
  std::shared_ptr<Workspace> Holder;
  engine::VisualElement* Section = nullptr;
  std::shared_ptr<RecordedClip> FallbackClip = std::make_shared<RecordedClip>();
  engine::VisualElement* ActionArea = nullptr;
  engine::Foldout* ExportFoldout = nullptr;
  engine::Label* SummaryLabel = nullptr;
  std::array<engine::VisualElement*, 3> DetailGroups{};
  engine::Button* ExportButton = nullptr;
  engine::Label* NameLabel = nullptr;
  engine::Label* DurationLabel = nullptr;
  engine::Label* FramesLabel = nullptr;
  engine::Label* FrameRateLabel = nullptr;
  engine::Label* DetailsNameLabel = nullptr;
  engine::Label* CreatedLabel = nullptr;
  engine::Label* AvatarLabel = nullptr;
  engine::VisualElement* EmptyMark = nullptr;
  engine::VisualElement* DataMark = nullptr;
  engine::Label* RangeStartLabel = nullptr;
  engine::Label* RangeEndLabel = nullptr;
  engine::Label* RangeLengthLabel = nullptr;
  engine::Button* CropButton = nullptr;
  engine::Button* AvatarMenuButton = nullptr;
  engine::Button* ApplyButton = nullptr;
  engine::Button* ImportButton = nullptr;
  engine::Button* StudioButton = nullptr;
  std::shared_ptr<AvatarDescriptorRecord> TargetAvatar;
  engine::Toggle* OptionToggle = nullptr;

  static std::shared_ptr<TakeDetailsSection> Build(TakeEditorPanel& page);

  // The list's chosen rows, else the selected take, else nothing.
  std::vector<std::shared_ptr<TakeRecord>> GetActionTakes() const;
  // The loaded clip of the selected take, else the empty fallback clip.
  std::shared_ptr<RecordedClip> GetCurrentClip() const;
  void RefreshSelectionSummary();
  void OnListSelectionChanged();
  void SyncListSelection(const std::shared_ptr<TakeRecord>& take);
  void RefreshDetails();
  void RefreshRangeLabels(float start, float end, std::int32_t frameCount);
  void ExportActionTakes(SettingsDataSubsection& options);
  // The solver option toggle (TakeDetailsOption.cpp): bound to the selected take's avatar
  // definition; a change is reported and, with a definition, stored on a copy of it.
  void BindOptionToggle(TakeEditorPanel& page);
  void OnOptionToggled(bool previous, bool value);
  // The selected take's avatar definition as its record stores it (the same object until the
  // stored text changes); null without a selected take, an avatar or a readable stored set-up.
  std::shared_ptr<SkeletonDefinitionA> GetTakeDefinition();
  // Whether cropping to [start, end] of a clip of frameCount frames makes sense: the range covers
  // at least one frame step and is not the whole clip.
  static bool CanCrop(std::int32_t frameCount, float start, float end);
  // The studio button: the selected take's avatar opened in the studio through the installed
  // studio opener; a change applied there is written back into the take. Nothing without a
  // selected take.
  void OpenInStudio();

  // ---- copies (TakeCopies.cpp) ----
  void CropToRange();
  void CopyForAvatar(std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& suffix);
  void ApplyToTargetAvatar();
  void CopyWithoutAvatar();
  void ShowAvatarMenu();
  void SetTargetAvatar(std::shared_ptr<AvatarDescriptorRecord> avatar);
  // The menu's entries: the no-avatar entry, then the workspace's avatars in list order.
  engine::DropdownMenu BuildAvatarMenu();

  // ---- the target avatar imported from a file (TakeCopyAvatarImport.cpp) ----
  // The import button: one model file chosen in the open-file dialog (its answer waited for in a
  // routine on the editor) is loaded as a workspace avatar, which then becomes the target; the
  // loaded names are reported last.
  void ImportAvatar();
  // The load of the chosen file (none: the import was cancelled).
  void ImportChosen(const std::vector<std::string>& paths);
  // Once the load has run: when the workspace has more than avatarsBefore avatars, the last one
  // becomes the target (reported as a choice in the menu would be) and loses its new mark.
  void SelectImportedAvatar(std::size_t avatarsBefore);

 private:
  // What GetTakeDefinition last read: the avatar, its stored text and the definition.
  std::shared_ptr<AvatarDescriptorRecord> definitionAvatar_;
  std::string definitionText_;
  std::shared_ptr<SkeletonDefinitionA> definition_;
};

}  // namespace appweave::browser
