// The fixed texts of the studio's pictures, row toggles and issue list: element and class names of
// the studio document and the count texts.
#pragma once

namespace appweave::StudioViewTexts {

// Marker pictures.
inline constexpr const char* kMarkerClass = "map-marker";
inline constexpr const char* kMarkerAssignedClass = "map-marker-assigned";
inline constexpr const char* kMarkerSelectedClass = "map-marker-selected";
inline constexpr const char* kMarkerHighlightClass = "map-marker-hovered";
inline constexpr const char* kMarkerSpecialClass = "map-marker-special";
// The point drawn as the special marker (the body picture's root).
inline constexpr const char* kSpecialPointName = "pelvis";
inline constexpr const char* kUnknownPointBefore = "Studio picture: the point \"";
inline constexpr const char* kUnknownPointAfter = "\" has no marker in ";

// Row toggle column: the button's element name is the prefix followed by the row index.
inline constexpr const char* kToggleNamePrefix = "row-toggle-";
inline constexpr const char* kToggleClass = "row-toggle";
inline constexpr const char* kToggleCellClass = "row-side-cell";
inline constexpr const char* kToggleIconClass = "row-toggle-icon";
inline constexpr const char* kToggleOnClass = "row-toggle-on";

// Issue list.
inline constexpr const char* kIssueMarker = "issue-marker";
inline constexpr const char* kIssueCount = "issue-count";
inline constexpr const char* kIssueSummary = "issue-summary";
inline constexpr const char* kIssueList = "issue-list";
inline constexpr const char* kIssueFrame = "issue-frame";
inline constexpr const char* kIssueToggle = "issue-toggle";
inline constexpr const char* kIssueClose = "issue-close";
inline constexpr const char* kIssueRowText = "issue-row-text";
inline constexpr const char* kIssueRowState = "issue-row-state";
inline constexpr const char* kIssueOpenClass = "issue-list-open";
inline constexpr const char* kIssueFlaggedClass = "issue-flagged";
inline constexpr const char* kIssueUnflaggedClass = "issue-unflagged";
inline constexpr const char* kIssueCountOne = "1 issue";
inline constexpr const char* kIssueCountFormat = "{0} issues";

}  // namespace appweave::StudioViewTexts
