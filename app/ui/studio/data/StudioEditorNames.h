// The element names of the studio editor's document (UI/Studio/StudioEditor.xml), by role: what
// the studio's opening finds there. Joint rows and picture markers are named after the joint rows
// (JointRowTexts); each is looked up inside its own list or picture.
#pragma once

namespace appweave::StudioEditorNames {

inline constexpr const char* kDocument = "UI/Studio/StudioEditor.xml";
inline constexpr const char* kEditorRoot = "studio-editor";
inline constexpr const char* kTitle = "studio-title";
inline constexpr const char* kHeading = "studio-heading";
inline constexpr const char* kApplyButton = "studio-apply";
inline constexpr const char* kCancelButton = "studio-cancel";
inline constexpr const char* kPreviousTabButton = "studio-previous-tab";
inline constexpr const char* kNextTabButton = "studio-next-tab";
inline constexpr const char* kBusyHostClass = "studio-busy-host";
inline constexpr const char* kBusyClass = "studio-busy";
// On the tab strip in edit mode (every tab opens), and on each tab header that opens.
inline constexpr const char* kUnlockedAllClass = "studio-tabs-unlocked";
inline constexpr const char* kTabUnlockedClass = "studio-tab-unlocked";

// The views.
inline constexpr const char* kMainViewArea = "studio-main-view";
inline constexpr const char* kJointViewport = "studio-joint-view";
inline constexpr const char* kPreviewViewport = "studio-preview-view";
inline constexpr const char* kProjectionToggle = "studio-projection";  // inside each view
inline constexpr const char* kViewportHint = "studio-view-hint";      // inside the joint view
inline constexpr const char* kClipMessage = "studio-clip-message";
inline constexpr const char* kClipOptions = "studio-clip-options";  // holds the clip character toggle

// The bone list.
inline constexpr const char* kListPanel = "studio-list-panel";
inline constexpr const char* kListCount = "studio-list-count";
inline constexpr const char* kSearchField = "studio-search";
inline constexpr const char* kJointListHost = "studio-joint-list";

// Tabs: the strip's headers and the pages are named with the prefix and the tab index (0-4).
inline constexpr const char* kTabControls = "studio-tab-controls";
inline constexpr const char* kTabStrip = "studio-tab-strip";
inline constexpr const char* kTabHeaderPrefix = "studio-tab-";
inline constexpr const char* kTabPagePrefix = "studio-tab-page-";
inline constexpr const char* kTabTitle = "studio-tab-title";
inline constexpr const char* kTabPageLabel = "studio-tab-page-label";  // inside each page
// The finger tab's (page 3) four focus buttons: the preview figure's left or right hand as the
// body rows hold it, and the set-up's left or right arm end with that hand's fingers.
inline constexpr const char* kLeftHandFocus = "studio-focus-left-hand";
inline constexpr const char* kLeftArmFocus = "studio-focus-left-arm";
inline constexpr const char* kRightHandFocus = "studio-focus-right-hand";
inline constexpr const char* kRightArmFocus = "studio-focus-right-arm";

// Body joints (tab 0) and fingers (tab 3).
inline constexpr const char* kBodyMapHost = "studio-body-map";
inline constexpr const char* kBodyPicture = "studio-body-picture";
inline constexpr const char* kBodyRows = "studio-body-rows";
inline constexpr const char* kFingerArea = "studio-finger-area";
inline constexpr const char* kHandMapHostA = "studio-hand-map-a";
inline constexpr const char* kHandMapHostB = "studio-hand-map-b";
inline constexpr const char* kHandPicture = "studio-hand-picture";  // in both hand hosts
inline constexpr const char* kFingerRows = "studio-finger-rows";
inline constexpr const char* kMirrorButton = "studio-mirror";  // inside the body map host and the finger area

// The configuration editor (tab 2).
inline constexpr const char* kConfigHost = "studio-config";

// The side area and the shared area below the views.
inline constexpr const char* kSideArea = "studio-side-area";
inline constexpr const char* kTabSubtitle = "studio-tab-subtitle";
inline constexpr const char* kAssignmentCount = "studio-assignment-count";
inline constexpr const char* kResetButton = "studio-reset";
inline constexpr const char* kSharedArea = "studio-shared-area";
inline constexpr const char* kIssueHost = "issue-root";

}  // namespace appweave::StudioEditorNames
