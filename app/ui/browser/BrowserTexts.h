// The browser page's fixed texts: element names of its document, tab titles, messages, and the
// usage events' payload keys and values. One place, so the document, the page and the tests
// agree.
#pragma once

#include <string_view>

namespace appweave::browser::BrowserTexts {

// ---- document ----
inline constexpr std::string_view kDocumentPath = "UI/Browser/BrowserPage.xml";
inline constexpr std::string_view kLibraryArea = "library-area";
inline constexpr std::string_view kTabSelector = "library-tabs";
// The two tabs by name, so that a script or a test reaches each one wherever the layout puts it.
inline constexpr std::string_view kDescriptionsTabName = "library-tab-descriptions";
inline constexpr std::string_view kAvatarsTabName = "library-tab-avatars";
inline constexpr std::string_view kDescriptionPanel = "description-panel";
inline constexpr std::string_view kDescriptionList = "description-list";
inline constexpr std::string_view kNewDescriptionButton = "new-description-button";
inline constexpr std::string_view kAvatarPanel = "avatar-panel";
inline constexpr std::string_view kAvatarList = "avatar-list";
inline constexpr std::string_view kImportButton = "import-avatar-button";
inline constexpr std::string_view kRecordingSection = "recording-section";
inline constexpr std::string_view kTakeNameField = "take-name-field";
inline constexpr std::string_view kTakeNameError = "take-name-error";
inline constexpr std::string_view kRecordButton = "record-button";
inline constexpr std::string_view kStopButton = "stop-button";
inline constexpr std::string_view kDiscardButton = "discard-button";
inline constexpr std::string_view kCountdownArea = "countdown-area";
inline constexpr std::string_view kCountdownLabel = "countdown-label";
inline constexpr std::string_view kTimerLabel = "timer-label";
// The header button that ends take playback.
inline constexpr std::string_view kPlaybackOffButton = "playback-stop";
inline constexpr std::string_view kNameErrorClass = "take-name--error";
inline constexpr std::string_view kNameLockedClass = "take-name--locked";

// ---- recording ----
inline constexpr std::string_view kZeroTime = "0:00.00";
inline constexpr std::string_view kCountdownWaiting = "Get ready";
inline constexpr std::string_view kPlaybackRefusal = "Leave take playback before recording";
inline constexpr std::string_view kReasonPlayback = "playback";
inline constexpr std::string_view kReasonInvalidName = "invalid name";
inline constexpr std::string_view kReasonNoDescription = "no description";
inline constexpr std::string_view kSelectDescriptionTitle = "Select a body description";
inline constexpr std::string_view kSelectDescriptionBody = "Choose the performer's body description in the library before recording.";
inline constexpr std::string_view kNoDescriptionTitle = "No body description yet";
inline constexpr std::string_view kNoDescriptionBody = "Capture the performer's body description before recording.";
inline constexpr std::string_view kCaptureDescriptionButton = "Capture a description";

// ---- tab titles: "<title>: <count>" through TextUtil::FormatTextInt ----
inline constexpr std::string_view kDescriptionsTitle = "Descriptions";
inline constexpr std::string_view kAvatarsTitle = "Avatars";

// ---- messages: prefix + wrapped name + suffix ----
inline constexpr std::string_view kDescriptionSelectedPrefix = "Body description ";
inline constexpr std::string_view kAvatarSelectedPrefix = "Avatar ";
inline constexpr std::string_view kSelectedSuffix = " selected";
// The removal message's type names ("<n> descriptions removed").
inline constexpr std::string_view kDescriptionTypeName = "description";
inline constexpr std::string_view kAvatarTypeName = "avatar";

// ---- usage-event payload keys and fixed values ----
inline constexpr std::string_view kKeySetting = "setting";
inline constexpr std::string_view kKeyPrevious = "previous";
inline constexpr std::string_view kKeyValue = "value";
inline constexpr std::string_view kKeyTrigger = "trigger";
inline constexpr std::string_view kKeySelected = "selected";
inline constexpr std::string_view kKeyCount = "count";
inline constexpr std::string_view kTriggerLibrary = "library";
inline constexpr std::string_view kTriggerRecording = "recording controls";
inline constexpr std::string_view kSettingName = "name";
inline constexpr std::string_view kKeyResult = "result";
inline constexpr std::string_view kKeyReason = "reason";
inline constexpr std::string_view kKeyAvatar = "avatar";
inline constexpr std::string_view kKeyOutput = "output";
inline constexpr std::string_view kKeyAction = "action";
inline constexpr std::string_view kKeyDuration = "duration";
inline constexpr std::string_view kActionStop = "stop";
inline constexpr std::string_view kActionDiscard = "discard";

// ---- the avatar import ----
// The preference under which the import dialog's start folder is kept.
inline constexpr std::string_view kImportFolderKey = "browser.importFolder";
inline constexpr std::string_view kImportDialogTitle = "Import avatars";
// A file that did not load: "Could not import <name>: <reason>."; a batch with failures.
inline constexpr std::string_view kImportFailedPrefix = "Could not import ";
inline constexpr std::string_view kImportFailedReason = ": ";
inline constexpr std::string_view kBatchFailedFormat = "%d of %d files could not be imported";
// The question after a refused import: one file's title (its text is the refusal), a batch's text
// (its title is the count of refused files), and its two buttons.
inline constexpr std::string_view kRefusedOneTitle = "The file was not imported";
inline constexpr std::string_view kBatchRetryText = "Choose the files again to try once more.";
inline constexpr std::string_view kRetryButton = "Try again";
inline constexpr std::string_view kCloseButton = "Close";

}  // namespace appweave::browser::BrowserTexts

// ---- selection details, take chooser, adjustments, page set-up ----
namespace appweave::browser::BrowserTexts {
inline constexpr std::string_view kDetailsPage = "details-page";
inline constexpr std::string_view kOpacityRow = "opacity-row";
inline constexpr std::string_view kOpacityLabel = "Avatar opacity";
inline constexpr std::string_view kDescriptionBlock = "description-block";
inline constexpr std::string_view kAvatarBlock = "avatar-block";
inline constexpr std::string_view kTakeBlock = "take-block";
// The two measure rows of the description and take blocks, each with its value label.
inline constexpr std::string_view kMeasureRowA = "measure-a-row";
inline constexpr std::string_view kMeasureRowB = "measure-b-row";
inline constexpr std::string_view kRowValue = "row-value";
inline constexpr std::string_view kItemCountRow = "item-count-row";
inline constexpr std::string_view kSolverOptionToggle = "solver-option-toggle";
inline constexpr std::string_view kAddAvatarButton = "add-avatar-button";
// The avatar's set-up in the studio: the details' button, the avatar list's menu entry, and what
// is said when the page has no studio to open it in.
inline constexpr std::string_view kSetUpAvatarButton = "setup-avatar-button";
inline constexpr std::string_view kSetUpAvatarEntry = "Set up in the studio";
inline constexpr std::string_view kNoStudioForSetUp = "The avatar set-up studio is not available on this page.";
inline constexpr std::string_view kTakeChooserButton = "take-chooser-button";
inline constexpr std::string_view kPlaybackControls = "playback-controls";
inline constexpr std::string_view kPauseButton = "pause-button";
inline constexpr std::string_view kPlayButton = "play-button";
inline constexpr std::string_view kPositionSlider = "position-slider";
// Adjustment slider rows (their names are also the (14, 1) payload's setting), markers, reset.
inline constexpr std::string_view kAdjustmentRows[5] = {"adjust-leg-extend", "adjust-foot-tilt", "adjust-torso-pitch",
                                                        "adjust-head-pitch", "adjust-rig-scale"};
inline constexpr std::string_view kAdjustmentLabels[5] = {"Leg extension", "Foot tilt", "Torso pitch", "Head pitch",
                                                          "Rig scale"};
inline constexpr std::string_view kAdjustmentTooltips[5] = {
    "How far the legs may stretch toward the feet", "How much the feet tilt with the floor",
    "How far the torso leans forward or back", "How far the head tips up or down", "The rig's size against the body"};
inline constexpr std::string_view kAdjustmentFieldClassA = "adjustment-field";
inline constexpr std::string_view kAdjustmentFieldClassB = "adjustment-field--compact";
inline constexpr std::string_view kIkViewMarker = "ik-view-marker";
inline constexpr std::string_view kBlendViewMarker = "blend-view-marker";
inline constexpr std::string_view kResetAdjustmentsButton = "reset-adjustments-button";

// Texts.
inline constexpr std::string_view kTakeBlockSuffix = " (take)";
inline constexpr std::string_view kChooserPrefix = "Take: ";
// Numbered workspace takes in the take menu: "<n>. <name>".
inline constexpr std::string_view kNumberedTakeSeparator = ". ";

// Payload values.
inline constexpr std::string_view kSettingOpacity = "opacity-row";
inline constexpr std::string_view kSettingReset = "adjustments reset";
inline constexpr std::string_view kTriggerPlaybackControls = "playback controls";
}  // namespace appweave::browser::BrowserTexts

// ---- page set-up ----
namespace appweave::browser::BrowserTexts {
inline constexpr std::string_view kHeaderFeatures = "browser-header-features";
inline constexpr std::string_view kHeaderContainer = "browser-header-container";
inline constexpr std::string_view kPageContainer = "browser-page-container";
inline constexpr std::string_view kNoticeHost = "browser-notice-host";
inline constexpr std::string_view kNoticeButton = "browser-notice-button";
inline constexpr std::string_view kViewArea = "browser-view-area";
inline constexpr std::string_view kNoticeHeading = "A note from the studio service";
}  // namespace appweave::browser::BrowserTexts

// ---- header record control ----
namespace appweave::browser::BrowserTexts {
// The element holding the header's on/off bar.
inline constexpr std::string_view kHeaderRecordControl = "header-record-control";
inline constexpr std::string_view kSettingStopButton = "stop_button";
// The header bar's extra button: it asks the tracking service to refresh.
inline constexpr std::string_view kRefreshButtonText = "Refresh";
inline constexpr std::string_view kRefreshButtonTooltip = "Ask the tracking service to refresh";
}  // namespace appweave::browser::BrowserTexts

// ---- live output ----
namespace appweave::browser::BrowserTexts {
inline constexpr std::string_view kLiveOutputSection = "live-output-section";
inline constexpr std::string_view kLiveOutputToggle = "live-output-toggle";
inline constexpr std::string_view kOutputOptionChoice = "output-option-choice";
inline constexpr std::string_view kTargetContainer = "output-target-container";
inline constexpr std::string_view kOutputTargetChoice = "output-target-choice";
inline constexpr std::string_view kTargetCommandButton = "target-command-button";
inline constexpr std::string_view kParameterFieldA = "target-parameter-a";
inline constexpr std::string_view kParameterFieldB = "target-parameter-b";
// Choice labels: the options 0..2, the targets 1..4.
inline constexpr std::string_view kOutputOptionLabels[3] = {"Relaxed hands", "First hand preset", "Second hand preset"};
inline constexpr std::string_view kOutputTargetLabels[4] = {"Tracking service", "Gloves", "Live studio", "Hand datagrams"};
// The option values' names in events.
inline constexpr std::string_view kOutputOptionNames[3] = {"Neutral", "PresetOne", "PresetTwo"};
inline constexpr std::string_view kKeyTarget = "target";
inline constexpr std::string_view kSettingOutputOption = "output_option";
inline constexpr std::string_view kSettingTargetCommand = "target_command";
inline constexpr std::string_view kSettingParameterA = "target_parameter_a";
inline constexpr std::string_view kSettingParameterB = "target_parameter_b";
inline constexpr std::string_view kTriggerButton = "button";
inline constexpr std::string_view kTriggerShortcut = "shortcut";
}  // namespace appweave::browser::BrowserTexts

// ---- viewport overlay and world labels ----
namespace appweave::browser::BrowserTexts {
inline constexpr std::string_view kOverlayPage = "viewport-overlay-page";
inline constexpr std::string_view kOverlayRoot = "viewport-overlay-root";
inline constexpr std::string_view kOverlayRecordingClass = "viewport-overlay--recording";
inline constexpr std::string_view kOverlayActivityClass = "viewport-overlay--activity";
inline constexpr std::string_view kGizmoHost = "gizmo-host";
inline constexpr std::string_view kModeFiveIndicator = "mode-five-indicator";
// An element of older documents the overlay hides once.
inline constexpr std::string_view kOverlayRetiredElement = "overlay-retired-hint";
inline constexpr std::string_view kNameLabel = "name-label";
inline constexpr std::string_view kLabelTitle = "name-label-title";
inline constexpr std::string_view kLabelSubtitle = "name-label-subtitle";
inline constexpr std::string_view kLabelMarkedClass = "world-label__subtitle--marked";
inline constexpr std::string_view kLabelMarkerText = "Recording";
inline constexpr std::string_view kLabelSeparator = " - ";
inline constexpr std::string_view kLabelTakePrefix = "Take ";
inline constexpr std::string_view kLabelAvatarSuffix = " (playback)";
inline constexpr std::string_view kLabelObjectName = "Browser name label";
inline constexpr std::string_view kControlGroup = "control-group";
inline constexpr std::string_view kPanelAnchor = "panel-anchor";
inline constexpr std::string_view kFloatingPanel = "floating-panel";
inline constexpr std::string_view kFirstOffButton = "first-off-button";
inline constexpr std::string_view kFirstOnButton = "first-on-button";
inline constexpr std::string_view kSecondOffButton = "second-off-button";
inline constexpr std::string_view kSecondOnButton = "second-on-button";
inline constexpr std::string_view kSettingSwitchA = "overlay_switch_a";
inline constexpr std::string_view kSettingSwitchB = "overlay_switch_b";
}  // namespace appweave::browser::BrowserTexts

// ---- guidance hint ----
namespace appweave::browser::BrowserTexts {
inline constexpr std::string_view kHintPage = "guidance-hint";
inline constexpr std::string_view kHintSteps = "guidance-steps";
inline constexpr std::string_view kHintFirstStepPage = "guide-walk-in";
inline constexpr std::string_view kHintStepArea = "guidance-step-area";
inline constexpr std::string_view kHintContinueButton = "guidance-continue-button";
inline constexpr std::string_view kHintMain = "Walk to the guide point";
inline constexpr std::string_view kHintWaiting = "Get ready";
// No one is being taken in yet (the current take's status is 0).
inline constexpr std::string_view kHintNoTake = "Step into the capture area";
inline constexpr std::string_view kHintInPlace = "Stay where you are";
// The way to the guide point, one text per quarter of the floor around it (forward is +z, right
// is +x): the quarters are centred on the axes, so each text names one axis, in the order the
// chooser numbers them: back (-z), right (+x), forward (+z), left (-x).
inline constexpr std::string_view kHintDirections[4] = {"Move back", "Move to the right", "Move forward",
                                                        "Move to the left"};
inline constexpr std::string_view kHintClosing = "Recording";
inline constexpr std::string_view kCountdownPrefix = "Recording in ";
}  // namespace appweave::browser::BrowserTexts
