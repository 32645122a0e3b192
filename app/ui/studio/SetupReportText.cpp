/*
 * Turns the state of a joint set-up into text for the user: side warnings, a hint for a record,
 * the entries of a value menu and a summary of what the set-up lacks. The functions are
 * independent and keep no state; what they need to know about the set-up comes in as flags, lists
 * or callbacks. An empty optional means there is nothing to report.
 */
#include "app/ui/studio/SetupReportText.h"

#include <algorithm>
#include <cctype>

#include "app/pose/JointTypeNames.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioReportTexts.h"
#include "app/ui/studio/StudioTexts.h"

namespace appweave::SetupReportText {
namespace {

namespace T = StudioReportTexts;

// Joint type numbers that SetupSummary treats specially; they are compared with RequiredJoint's
// jointType.
constexpr std::int32_t kTrunkType = 3;
constexpr std::int32_t kEndType = 6;

std::string LowerName(std::int32_t jointType) {
  std::string name = JointTypeNames::Get(static_cast<JointType>(jointType));
  // The lambda takes an unsigned char because tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

const char* SideWord(bool side) { return side ? T::kSide1 : T::kSide2; }

}  // namespace

std::optional<std::string> SideWarning(bool side1Missing, bool side2Missing) {
  if (side1Missing && side2Missing) return std::string(T::kBothSides);
  if (!side1Missing && !side2Missing) return std::nullopt;
  // Exactly one side is missing here, so the first flag alone names it: if it is false, the
  // missing side is the second.
  const char* side = SideWord(side1Missing);
  return std::string(T::kSideWarning1) + side + T::kSideWarning2 + side + T::kSideWarning3;
}

std::optional<std::string> RecordHint(const std::string& recordName, const std::function<bool(bool side)>& hasSideEntries) {
  // A name without the marker counts as the second side, so each record belongs to one side or the
  // other.
  const bool side = recordName.find(StudioTexts::kSideMarker) != std::string::npos;
  if (hasSideEntries(side)) return std::nullopt;
  return std::string(T::kHint1) + SideWord(side) + T::kHint2;
}

// With three names, candidates {1, 7} and current 7, the menu holds the name at index 1, a checked
// fallback text ending in 7, and the unchecked clear entry. A current value of 0 or more that is
// not among the candidates leaves nothing checked.
std::vector<ValueMenuItem> ValueMenuItems(std::span<const std::string> valueNames,
                                          std::span<const std::int32_t> candidates, std::int32_t current) {
  std::vector<ValueMenuItem> items;
  items.reserve(candidates.size() + 1);
  for (const std::int32_t v : candidates) {
    const bool named = v >= 0 && static_cast<std::size_t>(v) < valueNames.size();
    items.push_back({named ? valueNames[static_cast<std::size_t>(v)] : T::kValueFallback + std::to_string(v),
                     v == current, v});
  }
  items.push_back({T::kClearValue, current < 0, -1});
  return items;
}

// Sorts the missing joints by cause. If keypoints 1 and 2 are picked, a missing joint needing 1
// and 2 is unresolved, while one needing 2 and 5 puts 5 on the unassigned list. Both still appear
// in the list of all missing joints.
std::optional<std::string> SetupSummary(std::span<const RequiredJoint> required,
                                        const std::function<bool(std::int32_t jointType)>& hasEntries,
                                        const std::map<std::int32_t, std::int32_t>& picked,
                                        const std::function<std::string(std::int32_t keypoint)>& displayName,
                                        const std::string& avatarName) {
  std::vector<const RequiredJoint*> missing;
  for (const RequiredJoint& r : required) {
    if (!hasEntries(r.jointType)) missing.push_back(&r);
  }
  if (missing.empty()) return std::nullopt;
  const bool trunkMissing =
      std::any_of(missing.begin(), missing.end(), [](const RequiredJoint* r) { return r->jointType == kTrunkType; });

  std::vector<std::int32_t> unassignedIds;
  std::vector<std::string> unresolved;
  std::vector<std::string> all;
  for (const RequiredJoint* r : missing) {
    bool allPicked = true;
    for (const std::int32_t k : r->keypoints) {
      if (picked.contains(k)) continue;
      allPicked = false;
      // Joints may share a keypoint, so each is listed once, in the order first met.
      if (std::find(unassignedIds.begin(), unassignedIds.end(), k) == unassignedIds.end()) unassignedIds.push_back(k);
    }
    // With the trunk missing, the end chain cannot be resolved either: the trunk says it.
    if (allPicked && !(trunkMissing && r->jointType == kEndType)) unresolved.push_back(LowerName(r->jointType));
    all.push_back(LowerName(r->jointType));
  }
  std::vector<std::string> unassigned;
  for (const std::int32_t k : unassignedIds) unassigned.push_back(displayName(k));

  // At least one part always exists here: a missing joint adds an unassigned keypoint or an
  // unresolved name, and the end chain is skipped only when the trunk is missing and adds its own.
  std::vector<std::string> parts;
  if (!unassigned.empty()) {
    parts.push_back(MainStudioPanel::JoinNames(unassigned) + T::kAssignedBefore +
                    (unassigned.size() == 1 ? T::kAssignedSingular : T::kAssignedPlural) + T::kAssignedAfter);
  }
  if (!unresolved.empty()) parts.push_back(MainStudioPanel::JoinNames(unresolved) + T::kUnresolved);
  std::string text = T::kSummaryOpening;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += T::kPartSeparator;
    text += parts[i];
  }
  text += T::kCharacterBefore + avatarName;
  // The conditional covers the whole rest of the line: a missing trunk gets its fixed text, and
  // otherwise all missing joints are listed.
  text += trunkMissing ? std::string(T::kTrunkMissing) : T::kLacksBefore + MainStudioPanel::JoinNames(all) + T::kLacksAfter;
  return text + T::kSummaryClosing;
}

}  // namespace appweave::SetupReportText
