// Copies of a take: cropped to the trim range, duplicated, or bound to another avatar or to none.
// Every copy is a new take made by the take loader from the stored one, which is never changed.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/core/AppState.h"
#include "app/core/TakeCrop.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/browser/TakeDetailsSection.h"
#include "app/ui/browser/TakeEditorEvents.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeListSection.h"
#include "platform/engine/base/Debug.h"

namespace appweave::browser {

namespace {

namespace T = TakeEditorTexts;
namespace E = TakeEditorEvents;

// The format text must take three strings in this order: copy name, source name, reason. A line
// over 1023 characters is cut, not overrun.
std::string CopyFailedLog(const std::string& name, const std::string& source, const char* what) {
  char text[1024];
  std::snprintf(text, sizeof text, T::kCopyFailedLog.data(), name.c_str(), source.c_str(), what);
  return text;
}

}  // namespace

// The one path by which crop, duplicate and avatar copies are made. It returns null after a
// reported failure, so callers must test the result. A null avatar asks for a copy without one;
// start and end are fractions of the take, with 0 and 1 meaning all of it.
std::shared_ptr<TakeRecord> TakeEditorPanel::CreateTakeCopy(const std::shared_ptr<TakeRecord>& source,
                                                            std::shared_ptr<AvatarDescriptorRecord> avatar,
                                                            const std::string& name, float start, float end,
                                                            RangeRule rule) {
  // The copy path's own file and data errors end the copy with a message; anything else is a
  // fault and passes on.
  const auto failed = [&](const std::exception& error) -> std::shared_ptr<TakeRecord> {
    // The log gets the source name and the error text; the message posted for the user names only
    // the copy.
    engine::Debug::LogError(CopyFailedLog(name, source->Name, error.what()));
    MessageQueue::Post(std::string(T::kCopyFailedPrefix) + TextUtil::Wrap(name) + std::string(T::kCopyFailedSuffix),
                       MessageKind::Error);
    return nullptr;
  };
  try {
    // The rule picks the loader call: Frames goes to CropTake, any other value to CutTake. Only
    // one branch is evaluated, so avatar is moved from once.
    return rule == RangeRule::Frames
               ? TakeLoader::CropTake(*source, source->DetailsSnapshot, std::move(avatar), name, start, end)
               : TakeLoader::CutTake(*source, source->DetailsSnapshot, std::move(avatar), name, start, end);
  } catch (const IoError& error) {
    return failed(error);
  } catch (const InvalidDataError& error) {
    return failed(error);
  } catch (const InvalidOperationError& error) {
    return failed(error);
  } catch (const std::filesystem::filesystem_error& error) {
    // The standard file library throws its own type, which needs a handler beside those for the
    // program's errors.
    return failed(error);
  }
}

// Makes the copy the only selected take, matching by pointer, so it must already be in GetTakes()
// to become selected. Callers return early on a failed copy; a null here would clear the whole
// selection.
void TakeEditorPanel::AfterCopy(const std::shared_ptr<TakeRecord>& copy) {
  for (const auto& take : GetTakes()) {
    if (take) take->Selected = take == copy;
  }
  if (scrollLayout) {
    // The accessor returns a reference, so the layout routine can change IsNew as well as read it.
    StartCoroutine(scrollLayout->CreateItemRoutine(GetTakeListView(), GetTakes(), true,
                                                   [](TakeRecord& take) -> bool& { return take.IsNew; }));
  }
}

// Does nothing without a selected take or a main controller. The copy is made from the fractions s
// and e under the Frames rule, while the frame numbers worked out here serve the event and the
// log.
void TakeDetailsSection::CropToRange() {
  const std::shared_ptr<TakeRecord> take = TakeEditorPanel::GetSelectedTake();
  if (!take || !Owner->mainController) return;
  const float s = Owner->mainController->ReviewTimeMin;
  const float e = Owner->mainController->ReviewTimeMax;
  // The copy keeps the frames the range labels name, in every data file.
  const FrameWindow window = FrameWindow::Of(GetCurrentClip()->FrameCount(), s, e);
  const auto startFrame = static_cast<std::int32_t>(window.First);
  // End is exclusive: with First 10 and End 50 the copy has 40 frames, and the log below names 10
  // to 49.
  const auto endFrame = static_cast<std::int32_t>(window.End);
  const auto copy = Owner->CreateTakeCopy(take, take->AvatarSnapshot, take->Name + std::string(T::kCropSuffix), s, e,
                                          RangeRule::Frames);
  // Sent before the null check, so a failed crop is reported too, with success false.
  Telemetry::Send(E::kCategory, E::kCopied,
                  {{std::string(T::kKeySetting), std::string(T::kSettingCrop)},
                   {std::string(T::kKeySuccess), copy != nullptr},
                   {std::string(T::kKeyStartFrame), startFrame},
                   {std::string(T::kKeyEndFrame), endFrame},
                   {std::string(T::kKeyFrames), endFrame - startFrame}});
  if (!copy) return;
  char text[1024];
  // The arguments must match the format in order and type: copy name, first frame, last frame,
  // source name, frame count. The casts give the plain int that the variadic call expects.
  std::snprintf(text, sizeof text, T::kCroppedLog.data(), copy->Name.c_str(), static_cast<int>(startFrame),
                static_cast<int>(endFrame) - 1, take->Name.c_str(), static_cast<int>(endFrame - startFrame));
  engine::Debug::Log(text);
  Owner->AfterCopy(copy);
}

// Copies the full range with the source's avatar. It handles selection itself instead of calling
// AfterCopy, which would select the copy even when the current set-up cannot play it.
void TakeListSection::Duplicate(const std::shared_ptr<TakeRecord>& take) {
  const auto copy =
      Owner->CreateTakeCopy(take, take->AvatarSnapshot, take->Name + std::string(T::kDuplicateSuffix), 0.0f, 1.0f);
  Telemetry::Send(E::kCategory, E::kCopied,
                  {{std::string(T::kKeySetting), std::string(T::kSettingDuplicate)},
                   {std::string(T::kKeySuccess), copy != nullptr}});
  if (!copy) return;
  // Set before the layout routine below is created, since that routine is given this flag to tell
  // new entries.
  copy->IsNew = true;
  // A copy the running set-up cannot play stays in the list unselected.
  if (Owner->IsTakeCompatible(*copy)) {
    // Deselects the other takes only in this branch, so an incompatible copy leaves the user's
    // selection as it was.
    for (const auto& each : Holder->Takes) {
      if (each) each->Selected = each == copy;
    }
  }
  // With the list hidden no layout routine is started, and this method leaves IsNew set on the
  // copy.
  if (Owner->scrollLayout && ui::UiPanelBase::IsShown(Owner->GetTakeListContainer())) {
    Owner->StartCoroutine(Owner->scrollLayout->CreateItemRoutine(
        *View, Holder->Takes, true, [](TakeRecord& each) -> bool& { return each.IsNew; }));
  }
}

// Shared by applying an avatar and removing one: a null avatar means none. The whole take is
// copied, and the suffix keeps the new name distinct from the source's.
void TakeDetailsSection::CopyForAvatar(std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& suffix) {
  const std::shared_ptr<TakeRecord> take = TakeEditorPanel::GetSelectedTake();
  if (!take) return;
  // Noted before the std::move below, after which the pointer is empty and the event would report
  // that no avatar was given.
  const bool gave = avatar != nullptr;
  const auto copy = Owner->CreateTakeCopy(take, std::move(avatar), take->Name + suffix, 0.0f, 1.0f);
  Telemetry::Send(E::kCategory, E::kCopied,
                  {{std::string(T::kKeySetting), std::string(T::kSettingCopy)},
                   {std::string(T::kKeySuccess), copy != nullptr},
                   {std::string(T::kKeyHadAvatar), !take->IsEmpty()},
                   {std::string(T::kKeyGaveAvatar), gave}});
  if (copy) Owner->AfterCopy(copy);
}

// Passes the target as a copy of the pointer, so it stays chosen and can be applied to the next
// take as well.
void TakeDetailsSection::ApplyToTargetAvatar() {
  if (!TargetAvatar) return;
  CopyForAvatar(TargetAvatar, std::string(T::kApplyPrefix) + TargetAvatar->Name);
}

void TakeDetailsSection::CopyWithoutAvatar() { CopyForAvatar(nullptr, std::string(T::kNoAvatarSuffix)); }

// Reports only a switch between no avatar and some avatar. Going from none to A sends an event;
// going from A to B just stores B. The event comes before the assignment because it reads the old
// target.
void TakeDetailsSection::SetTargetAvatar(std::shared_ptr<AvatarDescriptorRecord> avatar) {
  if ((TargetAvatar == nullptr) != (avatar == nullptr)) {
    Telemetry::Send(E::kCategory, E::kChanged,
                    {{std::string(T::kKeySetting), std::string(T::kSettingAvatarMenu)},
                     {std::string(T::kKeyPrevious), std::string(TargetAvatar ? T::kValueSet : T::kValueNone)},
                     {std::string(T::kKeyValue), std::string(avatar ? T::kValueSet : T::kValueNone)}});
  }
  TargetAvatar = std::move(avatar);
}

// The first entry clears the target; the others set it. Each holds its avatar by shared pointer,
// but the section by raw pointer, so the section must outlive the menu.
engine::DropdownMenu TakeDetailsSection::BuildAvatarMenu() {
  engine::DropdownMenu menu;
  TakeDetailsSection* self = this;
  menu.AppendAction(std::string(T::kNoAvatarText), [self] { self->SetTargetAvatar(nullptr); },
                    engine::DropdownMenu::Status::Normal);
  for (const auto& avatar : Holder->Avatars) {
    if (!avatar) continue;
    menu.AppendAction(avatar->Name, [self, avatar] { self->SetTargetAvatar(avatar); },
                      engine::DropdownMenu::Status::Normal);
  }
  return menu;
}

// Without a menu panel the click has no effect. The menu is built on each opening, so it reflects
// the avatars held at that time.
void TakeDetailsSection::ShowAvatarMenu() {
  const engine::Ref<ContextMenuPanel> menus = Owner->GetContextMenuPanel();
  if (menus) menus->OpenAtMouse(BuildAvatarMenu());
}

}  // namespace appweave::browser
