// Texts and fixed names of the studio's 3D views, playback loop and opening.
#pragma once

namespace appweave::StudioViewTexts {

// The clip message label's text when the clip loaded but the preview could not be shown (its set-up
// did not bind or solve; the log names the cause).
inline constexpr const char* kPreviewNotShown = "The preview could not be shown.";
// The two render layers of the views, by slot; named at start-up (not the live view's layers).
inline constexpr const char* kLayerNames[2] = {"StudioView0", "StudioView1"};
// Render layer numbers the studio names for its views.
inline constexpr int kLayerNumbers[2] = {20, 21};
// The view camera object's name: the avatar object's name followed by this.
inline constexpr const char* kCameraSuffix = " View Camera";
// The bone label's element name and its two style classes.
inline constexpr const char* kBoneLabelName = "viewport-bone-label";
inline constexpr const char* kBoneLabelClass = "overlay-label";

// The opening's elements, by name, under the editor root (StudioViewsLayout builds them).
inline constexpr const char* kEditorRoot = "studio-editor";
inline constexpr const char* kTitle = "studio-title";
inline constexpr const char* kHeading = "studio-heading";
inline constexpr const char* kApplyButton = "studio-apply";
inline constexpr const char* kCancelButton = "studio-cancel";
inline constexpr const char* kJointView = "studio-joint-view";
inline constexpr const char* kPreviewView = "studio-preview-view";
inline constexpr const char* kClipMessage = "studio-clip-message";
// The class of the element that shows the studio is busy, and the class it carries meanwhile.
inline constexpr const char* kBusyHostClass = "studio-busy-host";
inline constexpr const char* kBusyClass = "studio-busy";
// Title separators around the secondary name, apply captions and headings by mode (secondary
// name, edit, guided).
inline constexpr const char* kTitleSeparator1 = " (";
inline constexpr const char* kTitleSeparator2 = ")";
inline constexpr const char* kApplyCaptions[3] = {"Apply to take", "Apply", "Finish set-up"};
inline constexpr const char* kHeadings[3] = {"Avatar set-up for a take", "Avatar set-up", "Guided avatar set-up"};
inline constexpr const char* kCancelCaption = "Cancel";
// The opening's usage event: its payload key and the mode names (edit, guided).
inline constexpr const char* kModeKey = "mode";
inline constexpr const char* kModeNames[2] = {"edit", "guided"};
// Tab changes: the usage event's setting name, the two triggers, and the shown header's class.
inline constexpr const char* kTabSetting = "tab";
inline constexpr const char* kTabHeaderTrigger = "header";
inline constexpr const char* kTabSelectedClass = "studio-tab-selected";
// The title and the side area's subtitle of each tab, and the assignment count's text on the tabs
// without a joint list.
inline constexpr const char* kTabTitles[5] = {"Body joints", "Limb alignment", "Body shape", "Finger joints",
                                              "Hand weights"};
inline constexpr const char* kTabSubtitles[5] = {
    "Choose the avatar's bone for each body joint.", "Turn the legs and arms to line up with the clip.",
    "Fit the body's proportions to the clip.", "Choose the bones of each finger.",
    "Set how far the fingers curl and the thumbs turn."};
inline constexpr const char* kAssignmentCountDefault = "";
// The close dialogs: discarding changes on cancel (B) and applying a set-up with problems (A).
inline constexpr const char* kDiscardTitle = "Discard your changes?";
// The discard question's text: opening part, the set-up's name (the take's when the studio edits
// one, else the avatar's), closing part.
inline constexpr const char* kDiscardBody[2] = {"The set-up of ",
                                                " changed. Cancel leaves it as it was before the studio opened."};
// A guided cancel asks to leave: opening part, the avatar's name, closing part.
inline constexpr const char* kLeaveTitle = "Leave the guided set-up?";
inline constexpr const char* kLeaveBody[2] = {"The set-up of ", " is not finished. Leaving now keeps none of it."};
inline constexpr const char* kLeaveConfirm = "Leave";
inline constexpr const char* kDiscardConfirm = "Discard";
inline constexpr const char* kDiscardKeep = "Keep editing";
inline constexpr const char* kProblemsTitle = "The set-up is not complete";
inline constexpr const char* kProblemsBody = "Some body joints have no bone. Apply the set-up anyway?";
inline constexpr const char* kProblemsApply = "Apply anyway";
inline constexpr const char* kProblemsReview = "Show the body joints";
// The close's usage event: its keys and the outcome texts (applied with a set-up problem, a guided
// set-up left, changes discarded in edit mode). The outcome key's text is also the trigger of the
// tab change that dialog A's second button makes.
// Where a bone chosen for a waiting row came from, in the report of the choice.
inline constexpr const char* kChoiceFromView = "joint_view";
inline constexpr const char* kChoiceFromList = "bone_list";
inline constexpr const char* kChangedKey = "changed";
inline constexpr const char* kOutcomeKey = "outcome";
inline constexpr const char* kIssueCountKey = "issueCount";
inline constexpr const char* kOutcomeProblems = "applied_with_problems";
inline constexpr const char* kOutcomeGuidedCancel = "guided_cancelled";
inline constexpr const char* kOutcomeDiscarded = "changes_discarded";
// What the bone list's search field starts with and returns to at close (no filter).
inline constexpr const char* kSearchDefault = "";
// After the bone list's count: "55 bones".
inline constexpr const char* kBoneCountSuffix = " bones";
// Log lines of the opening.
inline constexpr const char* kOpeningFailed = "studio: the opening failed, the avatar's options are restored: ";
inline constexpr const char* kTearDownFailed = "studio: a tear-down step failed: ";
inline constexpr const char* kPreviewFailed = "studio: the preview's set-up could not be solved: ";
inline constexpr const char* kPreviewNotBound = "the avatar's solver did not take the set-up over the clip character";
inline constexpr const char* kAutoMappingFailed = "studio: the automatic mapping failed: ";
inline constexpr const char* kApplyFailed = "studio: the set-up could not be written, nothing is applied: ";

}  // namespace appweave::StudioViewTexts
