// The studio view's fixed texts and usage-event keys, in one place (the README lists them).
#pragma once

namespace appweave::StudioTexts {

// Warnings of a node hierarchy that cannot be walked (the joint set-up is then invalid).
inline constexpr const char* kHierarchyLoop = "Studio: the node hierarchy has a parent loop; the joint set-up is invalid";
inline constexpr const char* kHierarchyBadParent =
    "Studio: a node's parent lies outside the node hierarchy; the joint set-up is invalid";
inline constexpr const char* kPathBroken =
    "Studio: a node path does not reach its end node; the joint set-up is invalid";

// The configuration editor's element names: the profile key rows are the prefix, the column and
// the level's action name (e.g. "cfg-key-height-Level2"); the sections are the section prefix and
// the action name. The action names follow the range graph's action values 0 to 6.
inline constexpr const char* kKeyRowPrefix = "cfg-key-";
inline constexpr const char* kSectionPrefix = "cfg-section-";
inline constexpr const char* kActionNames[] = {"Level0", "Level1", "Level2", "Level3", "LevelEnd", "Cap", "Base"};

// The studio controller's usage events: keys A to G and their fixed values.
inline constexpr const char* kKeyRecordKind = "record_kind";     // A
inline constexpr const char* kKeyRecordName = "value";           // B
inline constexpr const char* kKeyAssigned = "already_assigned";  // C
inline constexpr const char* kKeyFlag = "user_action";           // D
inline constexpr const char* kKeyCaller = "via";                 // E
inline constexpr const char* kKeyName = "record";                // F
inline constexpr const char* kKeyRun = "run";                    // G
inline constexpr const char* kRecordKindFirst = "body_record";
inline constexpr const char* kRecordKindSecond = "hand_record";
inline constexpr const char* kActivateValue = "object_focus";
inline constexpr const char* kStepValue = "step_change";
// The second text of an activation from a record list's row.
inline constexpr const char* kFromRecordRow = "record_row";
// The second text of an activation from a joint set-up diagram's marker.
inline constexpr const char* kFromDiagram = "diagram_marker";
// The pick caption: the record's display name between the two texts.
inline constexpr const char* kPickCaptionBefore = "Choose the node for ";
inline constexpr const char* kPickCaptionAfter = " in the list or the view";

// A second-list record whose name holds this text belongs to side 1 (true), else to side 2.
inline constexpr const char* kSideMarker = "left";

// The fixed texts of the step buttons' step changes.
inline constexpr const char* kPreviousStepText = "previous_button";
inline constexpr const char* kNextStepText = "next_button";
// Between a step tab's number and its name while it is not done.
inline constexpr const char* kTabNumberSeparator = ". ";

// Usage events of the configuration editor: source key and value, name, old and new values.
inline constexpr const char* kSourceKey = "source";
inline constexpr const char* kSourceValue = "studio_config";
inline constexpr const char* kNameKey = "name";
inline constexpr const char* kOldValueKey = "old_value";
inline constexpr const char* kNewValueKey = "new_value";
// The reset dialog's event: the name, whether confirmed, and the reason when not.
inline constexpr const char* kResetName = "profile_reset";
inline constexpr const char* kConfirmedKey = "confirmed";
inline constexpr const char* kReasonKey = "reason";
inline constexpr const char* kResetCancelled = "cancelled";
// The reset dialog.
inline constexpr const char* kResetTitle = "Reset body shape";
inline constexpr const char* kResetText = "Set every body shape value back to its default?";
inline constexpr const char* kResetConfirm = "Reset";
inline constexpr const char* kResetCancel = "Cancel";
// The measure line of the scale rows: reference width and height, then the character's.
inline constexpr const char* kMeasurePattern = "Width {:.2f} / {:.2f}   Height {:.2f} / {:.2f}";
// The popup that explains the editor to the browser pages.
inline constexpr const char* kPopupHeading = "Body shape";
inline constexpr const char* kPopupBody =
    "Shape the body volume the solver keeps the hands out of; drag the graph's handles or the sliders.";

// The main studio panel: names joined as "a, b and c"; the hand diagram's anchors are named the
// panel's prefix, the anchor and this suffix.
inline constexpr const char* kNameSeparator = ", ";
inline constexpr const char* kNameConjunction = " and ";
inline constexpr const char* kHandAnchorSuffix = "-anchor";
// The studio page document's parts: the two footer parts (part B's label names what is
// imported), the spinner inside each (in part A inside the busy row) and the orthographic-view
// toggle.
inline constexpr const char* kFooterPartA = "studio-footer-status";
inline constexpr const char* kFooterPartB = "studio-footer-import";
inline constexpr const char* kImportOverlayText = "studio-footer-import-text";
inline constexpr const char* kFooterBusyRow = "studio-footer-busy";
inline constexpr const char* kSpinner = "studio-spinner";
inline constexpr const char* kOrthographicToggle = "studio-orthographic";
// The hosts of the studio's controls: the 3D view, the configuration editor, the three diagrams
// (body, first hand, second hand), the skeleton options and the clip transport.
inline constexpr const char* kViewHost = "studio-view-host";
inline constexpr const char* kConfigHost = "studio-config";
inline constexpr const char* kDiagramHosts[3] = {"studio-diagram-body", "studio-diagram-hand-1", "studio-diagram-hand-2"};
inline constexpr const char* kOptionsHost = "studio-options";
inline constexpr const char* kPlaybackHost = "studio-playback";
// The avatar set-up editor's host: hidden but while an opening runs on the page.
inline constexpr const char* kEditorHost = "studio-editor-host";
// Where the build puts the studio page document.
inline constexpr const char* kStudioDocument = "UI/Studio/Studio.xml";

}  // namespace appweave::StudioTexts
