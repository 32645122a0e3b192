// The fixed texts of the studio's panels (pictures, row toggles, issue list, hand weights):
// element and class names of the studio document, count texts and usage report keys.
#pragma once

namespace appweave::StudioPanelTexts {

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
// A row toggle's caption and tooltip: a filled dot while the bone shows in the joint view, a
// hollow one while it (or a bone above it) is left out.
inline constexpr const char* kToggleShownText = "\u25CF";
inline constexpr const char* kToggleHiddenText = "\u25CB";
inline constexpr const char* kToggleShownTooltip = "Leave this bone and the bones below it out of the joint view";
inline constexpr const char* kToggleHiddenTooltip = "Show this bone in the joint view again";
inline constexpr const char* kToggleInheritedTooltip = "Left out of the joint view with a bone above it";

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

// Solver weights section: its elements, the two value rows and the four weight rows.
inline constexpr const char* kWeightsSection = "weights-section";
inline constexpr const char* kWeightsRows = "weights-rows";
inline constexpr const char* kWeightsHeading = "weights-heading";
inline constexpr const char* kWeightsHeadingTooltip = "How strongly each finger curls when its tracking is uncertain";
inline constexpr const char* kRowLabelClass = "weights-row-label";
inline constexpr const char* kBlendARow = "weights-twist-keep";
inline constexpr const char* kBlendALabel = "Twist kept";
inline constexpr const char* kBlendATooltip = "How much of the tracked thumb twist is kept";
inline constexpr const char* kBlendBRow = "weights-swing-keep";
inline constexpr const char* kBlendBLabel = "Swing kept";
inline constexpr const char* kBlendBTooltip = "How much of the tracked thumb swing is kept";
inline constexpr const char* kWeightRowNames[4] = {"weights-index", "weights-middle", "weights-ring", "weights-little"};
inline constexpr const char* kWeightRowLabels[4] = {"Index", "Middle", "Ring", "Little"};
inline constexpr const char* kWeightRowTooltip = "Curl added to the finger: right curls it in, left opens it";

// Usage report keys shared by the studio's sections.
inline constexpr const char* kKeyTab = "tab";
inline constexpr const char* kKeySetting = "setting";
inline constexpr const char* kKeyPrevious = "previous";
inline constexpr const char* kKeyValue = "value";
inline constexpr const char* kKeyTrigger = "trigger";

// Reset flow: conflict lines (the finger's label, then the parts named) and the dialogs.
inline constexpr const char* kConflictSeparator = "\n";
inline constexpr const char* kConflictSameBone[4] = {"The ", " uses the same bone as the ", ": ", "."};
inline constexpr const char* kConflictNotBelow[5] = {"The ", " (", ") is not below the ", " (", ")."};
inline constexpr const char* kConflictNoHand[3] = {"The ", " needs the ", " to be assigned first."};
inline constexpr const char* kConflictButton = "OK";
inline constexpr const char* kConflictTitlePrefix = "Cannot reset ";
inline constexpr const char* kConflictBodySentence = "Clear the finger bones that conflict, then reset the body again.";
inline constexpr const char* kConflictFingerSentence = "Assign the hands and clear the conflicting bones, then reset the fingers again.";
inline constexpr const char* kConflictEnding = "";
inline constexpr const char* kResetConfirmLabel = "Reset";
inline constexpr const char* kResetCancelLabel = "Cancel";
inline constexpr const char* kResetTitlePrefix = "Reset ";
inline constexpr const char* kResetTitleSuffix = "?";
inline constexpr const char* kResetTextSecondary[2] = {"The set-up of ", " for "};
inline constexpr const char* kResetTextPlain = "The set-up of ";
inline constexpr const char* kResetTextEnding = " returns to its automatic values on this tab.";
inline constexpr const char* kResetControl = "reset_button";
inline constexpr const char* kResetConflictReason = "conflict";
inline constexpr const char* kResetCancelledReason = "cancelled";
inline constexpr const char* kResetNoMappingReason = "no_mapping";
inline constexpr const char* kResetNoMappingWarning =
    "The bones of this avatar could not be mapped automatically; nothing was reset.";
inline constexpr const char* kResetNoDialogReason = "no_dialog";
inline constexpr const char* kResetNoDialogWarning = "The studio cannot ask for confirmation here; nothing was reset.";
inline constexpr const char* kResetNoOptionsReason = "no_options";
inline constexpr const char* kResetNoOptionsWarning = "This tab has no options to reset; nothing was reset.";
inline constexpr const char* kKeySuccess = "success";
inline constexpr const char* kKeyReason = "reason";

// Mirror flow.
inline constexpr const char* kMirrorControl = "mirror_button";
inline constexpr const char* kMirrorNoData = "This avatar has no mirrored bones to copy the other side from.";
inline constexpr const char* kMirrorNoDataReason = "no_mirror_data";
inline constexpr const char* kMirrorNoneAppliedReason = "nothing_applied";
inline constexpr const char* kMirrorRejectedReason = "rejected";
// "{0}": the number applied; "{1}": the refused joints.
inline constexpr const char* kMirrorDone = "Mirrored {0} joints to the other side.";
inline constexpr const char* kMirrorPartly = "Mirrored {0} joints; these were left as they are: {1}";
inline constexpr const char* kMirrorLabelSeparator = ", ";
inline constexpr const char* kKeyAppliedCount = "appliedCount";
inline constexpr const char* kKeyRejectedCount = "rejectedCount";

// Bone menu of a joint row.
inline constexpr const char* kBoneMenuSetting = "bone_menu";
inline constexpr const char* kBoneMenuTrigger = "context_menu";
inline constexpr const char* kBoneMenuClear = "Clear";
inline constexpr long long kScrollRestoreDelayMs = 32;

// The studio page's secondary area: its parts and the texts of the count and issue pages.
inline constexpr const char* kAreaCount = "secondary-count";
inline constexpr const char* kAreaMarked = "secondary-marked";
inline constexpr const char* kAreaCountedClass = "secondary-counted";
inline constexpr const char* kAreaHeading = "secondary-heading";
inline constexpr const char* kAreaBody = "secondary-body";
inline constexpr const char* kAreaSized = "secondary-sized";  // its inline height is reset
inline constexpr const char* kAreaFirstButton = "secondary-first";
inline constexpr const char* kAreaSecondButton = "secondary-second";
inline constexpr const char* kCountPrefix = "";
inline constexpr const char* kCountSuffix = " items to set up";
inline constexpr const char* kIssueHeadingOne = "One item could not be opened";
// "{0} of {1} items could not be opened".
inline constexpr const char* kIssueHeadingFormat = "{0} of {1} items could not be opened";
inline constexpr const char* kIssueBodySeparator = "\n";
inline constexpr const char* kIssueBodyEnding = "Continue with the others, or go back.";
inline constexpr const char* kIssueMessageSeparator = " ";
inline constexpr const char* kIssueDetailPrefix = "Details: ";
inline constexpr const char* kIssueDetailSeparator = "; ";
inline constexpr const char* kIssueBackValue = "issue_page_back";
inline constexpr const char* kIssueContinueValue = "issue_page_continue";

}  // namespace appweave::StudioPanelTexts
