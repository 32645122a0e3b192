// The studio's small callbacks: the bone menu's clear and assign items of a joint row, the joint
// list's scroll restore after a tab switch, and the selectors and predicates the set-up report
// and the tab reports use. Each captures what it needs when made. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/ScrollView.h"

namespace appweave::StudioCallbacks {

// What the bone menu of one joint row acts on: the row's key and its current bone (-1 none).
struct BoneMenuRow {
  std::int32_t rowKey = 0;
  std::int32_t currentBone = -1;
  std::string tabName;  // the active tab's report name
  // Maps the row's key to a bone (-1 removes the entry), then the joint set-up is rebuilt.
  std::function<void(std::int32_t key, std::int32_t bone)> setCell;
  std::function<void()> rebuildJointSetup;
};

// The menu's clear item: reported when the row had a bone; the entry goes in every case.
void OnClearBoneItem(const BoneMenuRow& row);
// The item of bone: reported when it differs from the row's bone; mapped in every case.
void OnAssignBoneItem(const BoneMenuRow& row, std::int32_t bone);

// Sets the list's scroll offset now and again 32 ms later, after the list's re-layout.
void ScheduleListScrollRestore(engine::ScrollView& list, engine::Vector2 savedOffset);

using SettingValues = std::map<std::string, TelemetryValue>;
// Whether value differs from the one stored under key (a key not stored differs).
bool IsChangedSetting(const SettingValues& stored, const std::string& key, const TelemetryValue& value);
// With toBool, an integer becomes (value >= 0); anything else unchanged.
TelemetryValue ReportValue(const TelemetryValue& value, bool toBool);
// {previous: the stored value, value: the new one}, both through ReportValue.
TelemetryProperties ChangeEntry(const SettingValues& stored, const std::string& key, const TelemetryValue& value,
                                bool toBool);

bool IsUnassignedKeypoint(const std::map<std::int32_t, std::int32_t>& merged, std::int32_t keypoint);
bool HasAssignedKeypoint(const std::map<std::int32_t, std::int32_t>& merged, std::span<const std::int32_t> keypoints);
// Every group counts, but group 6 (the head chain) while the flag is set.
bool IsCountedGroup(std::int32_t group, bool skipHeadGroup);

}  // namespace appweave::StudioCallbacks
