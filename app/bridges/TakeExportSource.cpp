/*
 * Collects what an export needs from an avatar slot into one TakeExportSource: the clip, the
 * skeleton's rest pose and the facts about the source file. Each missing piece ends the gathering
 * with an ArgumentMissingError, so a returned source has passed every check.
 */
#include "app/bridges/TakeExportSource.h"

#include "app/avatar/AvatarSlot.h"
#include "app/bridges/ExportTexts.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/foundation/Errors.h"

namespace appweave {

TakeExportSource GatherExportSource(IAvatarSlot& slot) {
  const auto object = slot.Object();
  const engine::Ref<AvatarSlot> avatarSlot = object ? object->GetComponent<AvatarSlot>() : engine::Ref<AvatarSlot>();
  if (!avatarSlot) throw ArgumentMissingError(std::string(ExportTexts::kNoClip));
  TakeExportSource source;
  // The ready clip wins when there is one; the plain clip is only the fallback.
  source.clip = avatarSlot->readyClip() ? avatarSlot->readyClip() : avatarSlot->clip();
  if (!source.clip) throw ArgumentMissingError(std::string(ExportTexts::kNoClip));
  source.mode = avatarSlot->mode();
  // Any mode other than model looks at the external avatar, including kModeNone, which the next
  // test therefore refuses by itself.
  const bool hasAvatar = source.mode == AvatarSlot::kModeModel ? static_cast<bool>(avatarSlot->model())
                                                               : static_cast<bool>(avatarSlot->external());
  if (source.mode == AvatarSlot::kModeNone || !hasAvatar) throw ArgumentMissingError(std::string(ExportTexts::kNoSkeleton));
  const auto rig = avatarSlot->GetRig();
  if (!rig) throw ArgumentMissingError(std::string(ExportTexts::kNoSkeleton));
  source.parents = rig->ParentIndices();
  source.boneNames = rig->BoneNames();
  source.restOffsets = rig->LocalPositions();
  source.restRotations = rig->LocalRotations();
  source.localScales = rig->LocalScales();
  const auto info = avatarSlot->GetSourceInfo();
  if (!info) throw ArgumentMissingError(std::string(ExportTexts::kNoSourceInfo));
  source.centimetres = info->unitIsCentimetres();
  source.sourceKind = info->sourceKind();
  source.rootNameFlag = info->headerFlag();
  info->CollectNames(source.sourceBoneNames);
  source.keepRoot = info->rootIsNull();
  // In model mode the list keeps its default value.
  if (source.mode == AvatarSlot::kModeExternal) source.translatedBones = avatarSlot->flaggedBones();
  return source;
}

}  // namespace appweave
