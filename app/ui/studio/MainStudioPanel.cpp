/*
 * Builds the hand anchors' full names, answers the joint-list lookups and joins names into
 * readable text. The lookups share -1 as their answer for nothing found, so one result can be
 * passed into the next without a test in between. They scan from the front, and the first match
 * wins when a value or kind occurs twice.
 */
#include "app/ui/studio/MainStudioPanel.h"

#include "app/ui/studio/StudioTexts.h"

namespace appweave {

MainStudioPanel::MainStudioPanel(std::shared_ptr<StudioRoutines> routines) : routines_(std::move(routines)) {}

MainStudioPanel::~MainStudioPanel() = default;

std::vector<MainStudioPanel::NamedEntry> MainStudioPanel::GetPrefixedEntries(const std::string& prefix) const {
  std::vector<NamedEntry> entries;
  entries.reserve(settings.handAnchors.size());
  for (const NamedEntry& anchor : settings.handAnchors) {
    entries.push_back({prefix + anchor.name + StudioTexts::kHandAnchorSuffix, anchor.position});
  }
  return entries;
}

std::int32_t MainStudioPanel::PositionOfValue(std::span<const std::int32_t> list, std::int32_t value) {
  // A negative value means no joint, so it must not match a -1 stored in the list.
  if (value < 0) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == value) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t MainStudioPanel::ValueAtPosition(std::span<const std::int32_t> list, std::int32_t position) {
  // The sign is tested first, because the cast would turn a negative position into a huge one.
  if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return -1;
  return list[static_cast<std::size_t>(position)];
}

std::int32_t MainStudioPanel::FindJointEntryIndex(std::span<const JointMapEntry> entries, std::int32_t kind) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind == kind) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t MainStudioPanel::GetJointEntryValue(std::span<const JointMapEntry> entries, std::int32_t kind) {
  const std::int32_t index = FindJointEntryIndex(entries, kind);
  return index < 0 ? -1 : entries[static_cast<std::size_t>(index)].nodeIndex;
}

std::string MainStudioPanel::JoinNames(std::span<const std::string> names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names.front();
  std::string text;
  // The last name is left out for the conjunction: of three names, the loop joins two and the
  // return adds the third.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (i > 0) text += StudioTexts::kNameSeparator;
    text += names[i];
  }
  return text + StudioTexts::kNameConjunction + names.back();
}

}  // namespace appweave
