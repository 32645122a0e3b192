// The studio's set-up texts: the warning about an upper-limb side without joints, the record
// hints of the second list, the items of a record's value menu and the set-up summary that names
// what is still missing. Texts in StudioReportTexts.h. Pure; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace appweave::SetupReportText {

// The warning while side 1 and/or side 2 has no joints; none when both have.
std::optional<std::string> SideWarning(bool side1Missing, bool side2Missing);

// The hint of a second-list record: its side is side 1 when the name holds the side marker; none
// when that side has joints.
std::optional<std::string> RecordHint(const std::string& recordName, const std::function<bool(bool side)>& hasSideEntries);

struct ValueMenuItem {
  std::string text;
  bool ticked = false;
  std::int32_t value = -1;  // -1: the item that clears the value
};
// One item per candidate (its name, or the fallback naming the number), ticked at the current
// value; then the clearing item, ticked when the record has no value.
std::vector<ValueMenuItem> ValueMenuItems(std::span<const std::string> valueNames,
                                          std::span<const std::int32_t> candidates, std::int32_t current);

// A required joint type with the keypoints that make it.
struct RequiredJoint {
  std::int32_t jointType = 0;
  std::vector<std::int32_t> keypoints;
};
// The summary of what the set-up still misses, or none when every required joint type has joints.
// picked: the keypoints assigned so far; displayName names a keypoint; avatarName is the
// character's.
std::optional<std::string> SetupSummary(std::span<const RequiredJoint> required,
                                        const std::function<bool(std::int32_t jointType)>& hasEntries,
                                        const std::map<std::int32_t, std::int32_t>& picked,
                                        const std::function<std::string(std::int32_t keypoint)>& displayName,
                                        const std::string& avatarName);

}  // namespace appweave::SetupReportText
