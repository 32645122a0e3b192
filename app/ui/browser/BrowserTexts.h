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
inline constexpr std::string_view kPlaybackOffButton = "playback-off-button";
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
inline constexpr std::string_view kModelFilterName = "Models";
inline constexpr std::string_view kAllFilesFilterName = "All files";

}  // namespace appweave::browser::BrowserTexts
