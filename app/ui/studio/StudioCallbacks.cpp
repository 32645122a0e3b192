/*
 * Turns bone menu choices into telemetry and a joint set-up rebuild, restores a list's scroll
 * offset, and supplies the comparisons and entries that change reports are built from. No state is
 * kept here: a menu item works only through the row it is handed, reports against the bone that
 * row held, then maps and rebuilds.
 */
#include "app/ui/studio/StudioCallbacks.h"

#include <algorithm>
#include <memory>

#include "app/ui/studio/StudioPanelTexts.h"

namespace appweave::StudioCallbacks {
namespace {

namespace T = StudioPanelTexts;

constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kChangedKind = 1;
constexpr std::int32_t kHeadGroup = 6;

void ReportBoneMenu(const BoneMenuRow& row, bool previous, bool value) {
  TelemetryProperties payload;
  payload.emplace_back(T::kKeyTab, row.tabName);
  payload.emplace_back(T::kKeySetting, std::string(T::kBoneMenuSetting));
  payload.emplace_back(T::kKeyPrevious, previous);
  payload.emplace_back(T::kKeyValue, value);
  payload.emplace_back(T::kKeyTrigger, std::string(T::kBoneMenuTrigger));
  Telemetry::Send(kStudioCategory, kChangedKind, payload);
}

// The cell is set before the rebuild so that the rebuild can see the new mapping. Either callback
// may be unset; calling an empty std::function would throw.
void MapAndRebuild(const BoneMenuRow& row, std::int32_t bone) {
  if (row.setCell) row.setCell(row.rowKey, bone);
  if (row.rebuildJointSetup) row.rebuildJointSetup();
}

}  // namespace

void OnClearBoneItem(const BoneMenuRow& row) {
  if (row.currentBone >= 0) ReportBoneMenu(row, true, false);
  MapAndRebuild(row, -1);
}

// The report says only whether a bone is set: going from -1 to 7 sends false and true, from 3 to 7
// true and true. Choosing 7 again sends nothing but still maps and rebuilds.
void OnAssignBoneItem(const BoneMenuRow& row, std::int32_t bone) {
  if (bone != row.currentBone) ReportBoneMenu(row, row.currentBone >= 0, true);
  MapAndRebuild(row, bone);
}

void ScheduleListScrollRestore(engine::ScrollView& list, engine::Vector2 savedOffset) {
  // The scheduled actions hold the list weakly: a list gone before they run is left alone.
  const std::weak_ptr<engine::VisualElement> weak = list.weak_from_this();
  auto restore = [weak, savedOffset] {
    if (auto held = std::static_pointer_cast<engine::ScrollView>(weak.lock())) held->SetScrollOffset(savedOffset);
  };
  list.Execute(restore);
  list.Execute(restore).StartingIn(T::kScrollRestoreDelayMs);
}

// Variant equality compares the held type too, so an integer 1 and a bool true count as different.
bool IsChangedSetting(const SettingValues& stored, const std::string& key, const TelemetryValue& value) {
  const auto found = stored.find(key);
  return found == stored.end() || !(found->second == value);
}

TelemetryValue ReportValue(const TelemetryValue& value, bool toBool) {
  if (toBool) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return TelemetryValue(*number >= 0);
  }
  return value;
}

TelemetryProperties ChangeEntry(const SettingValues& stored, const std::string& key, const TelemetryValue& value,
                                bool toBool) {
  const auto found = stored.find(key);
  TelemetryProperties entry;
  entry.emplace_back(T::kKeyPrevious, ReportValue(found == stored.end() ? TelemetryValue() : found->second, toBool));
  entry.emplace_back(T::kKeyValue, ReportValue(value, toBool));
  return entry;
}

// Only the key's presence matters, so a keypoint stored with a negative value still counts as
// assigned.
bool IsUnassignedKeypoint(const std::map<std::int32_t, std::int32_t>& merged, std::int32_t keypoint) {
  return merged.find(keypoint) == merged.end();
}

// An empty keypoint list gives false.
bool HasAssignedKeypoint(const std::map<std::int32_t, std::int32_t>& merged, std::span<const std::int32_t> keypoints) {
  return std::any_of(keypoints.begin(), keypoints.end(), [&](std::int32_t k) { return merged.count(k) > 0; });
}

bool IsCountedGroup(std::int32_t group, bool skipHeadGroup) { return !(group == kHeadGroup && skipHeadGroup); }

}  // namespace appweave::StudioCallbacks
