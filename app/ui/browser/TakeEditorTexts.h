// The take editor page's fixed texts: element names and classes of its document, captions,
// formats, messages and the usage events' payload keys. One place, so the document, the page and
// the tests agree.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/ui/pages/PageTexts.h"

namespace appweave::browser::TakeEditorTexts {

// ---- document ----
inline constexpr std::string_view kDocumentPath = "UI/Browser/TakeEditor.xml";
// Each element name must match the name in the kDocumentPath document character for character.
// Nothing compares the two at compile time; a required name that is not found shows up only when
// the page is built, as an error from ElementQuery::Require. Rename an element in both places
// together.
inline constexpr std::string_view kTakeListContainer = "take-list-container";
// Looked up inside the take list container and required to be a Label. The list section rewrites
// its text when the number of takes changes, so wording put there in the document does not last.
inline constexpr std::string_view kTakeCountLabel = "take-count-label";
// Has to sit below the page header, because the list section searches there and not from the root.
// The popup is hidden during the build, placed at the mouse by the list's export entry and hidden
// again once its options are confirmed.
inline constexpr std::string_view kExportPopup = "take-export-popup";
inline constexpr std::string_view kExportPopupButton = "take-export-popup-button";
inline constexpr std::string_view kDetailsSection = "take-details";
inline constexpr std::string_view kActionArea = "take-action-area";
inline constexpr std::string_view kExportFoldout = "take-export-foldout";
inline constexpr std::string_view kExportButton = "take-export-button";
inline constexpr std::string_view kSummaryLabel = "take-summary-label";
inline constexpr std::string_view kDetailGroupA = "take-detail-group-a";
inline constexpr std::string_view kDetailGroupB = "take-detail-group-b";
inline constexpr std::string_view kDetailGroupC = "take-detail-group-c";
// Value rows: each holds a caption label and the value label (the one with kValueClass).
inline constexpr std::string_view kNameRow = "take-name-row";
inline constexpr std::string_view kDurationRow = "take-duration-row";
inline constexpr std::string_view kFramesRow = "take-frames-row";
inline constexpr std::string_view kFrameRateRow = "take-frame-rate-row";
// Needs a name of its own beside kNameRow, because a lookup by name could not tell the two rows
// apart.
inline constexpr std::string_view kDetailsNameRow = "take-details-name-row";
inline constexpr std::string_view kCreatedRow = "take-created-row";
inline constexpr std::string_view kAvatarRow = "take-avatar-row";
// The range rows pair a frame with a time through kRangeFormat: frame 150 of a 30 frames per
// second take lies at 5 seconds and reads "150 (0:05.00)".
inline constexpr std::string_view kRangeStartRow = "take-range-start-row";
inline constexpr std::string_view kRangeEndRow = "take-range-end-row";
inline constexpr std::string_view kRangeLengthRow = "take-range-length-row";
// Shared by the value rows, so it singles out one label only when the search starts at the row;
// from the page root it matches in several rows.
inline constexpr std::string_view kValueClass = "take-value";
inline constexpr std::string_view kEmptyMark = "take-empty-mark";
inline constexpr std::string_view kDataMark = "take-data-mark";
inline constexpr std::string_view kCropButton = "take-crop-button";
inline constexpr std::string_view kAvatarMenuButton = "take-avatar-menu-button";
inline constexpr std::string_view kApplyAvatarButton = "take-apply-avatar-button";
inline constexpr std::string_view kCopyWithoutAvatarButton = "take-copy-without-avatar-button";
inline constexpr std::string_view kImportAvatarButton = "take-import-avatar-button";
inline constexpr std::string_view kStudioButton = "take-studio-button";
inline constexpr std::string_view kSolverOptionToggle = "take-solver-option-toggle";
inline constexpr std::string_view kLowerSection = "take-lower-section";
// The page header's stream output settings, the stream's control block in the lower section and
// the header's overlay switch (kept hidden on this page).
inline constexpr std::string_view kHeaderFeatures = "take-header-features";
inline constexpr std::string_view kStreamCheck = "take-stream-check";
inline constexpr std::string_view kOverlaySwitch = "take-overlay-switch";
inline constexpr std::string_view kTimelineBar = "take-timeline";
inline constexpr std::string_view kPlayButton = "take-play-button";
inline constexpr std::string_view kPauseButton = "take-pause-button";
inline constexpr std::string_view kStopButton = "take-stop-button";
inline constexpr std::string_view kLoopOnButton = "take-loop-on-button";
inline constexpr std::string_view kLoopOffButton = "take-loop-off-button";
inline constexpr std::string_view kSpeedRow = "take-speed-row";
inline constexpr std::string_view kTimeRow = "take-time-row";
inline constexpr std::string_view kFrameRow = "take-frame-row";
inline constexpr std::string_view kTrack = "take-track";
inline constexpr std::string_view kStartHandle = "take-start-handle";
inline constexpr std::string_view kEndHandle = "take-end-handle";
inline constexpr std::string_view kRuler = "take-ruler";
inline constexpr std::string_view kGapLane = "take-gap-lane";
// BuildPage fits the view camera to this element and also starts its search for kEmptyState here.
inline constexpr std::string_view kViewportArea = "take-viewport-area";
// Shown and hidden together with kMessageArea by one watcher on AppState::OverlaysHidden. Both are
// looked up from the page root.
inline constexpr std::string_view kGizmoArea = "take-gizmo-area";
inline constexpr std::string_view kMessageArea = "take-message-area";
// Must stay inside the viewport area, since BuildPage searches only there. It is visible while no
// record has its selection flag set, whatever rows the list view highlights.
inline constexpr std::string_view kEmptyState = "take-empty-state";

// ---- classes ----
inline constexpr std::string_view kRowWithDataClass = "take-row--data";
inline constexpr std::string_view kRulerLabelOverlayClass = "take-ruler__labels";
inline constexpr std::string_view kRulerLabelClass = "take-ruler__label";
inline constexpr std::string_view kGapMarkerOverlayClass = "take-gaps__markers";
inline constexpr std::string_view kGapMarkerClass = "take-gaps__marker";
// Space does not toggle playback while the pointer is over an element with this class (text
// fields carry it in the document).
inline constexpr std::string_view kNoSpaceKeyClass = "take-no-space-key";
// The track's colours, custom properties of the sheet.
inline constexpr std::string_view kAccentColourProperty = "--take-accent-color";
inline constexpr std::string_view kGapColourProperty = "--take-gap-color";

// ---- captions and formats (printf formats) ----
// Minutes, seconds and hundredths: "1:05.25".
inline constexpr std::string_view kTimeFormat = "%d:%02d.%02d";
// The ruler's labels: minutes and seconds.
inline constexpr std::string_view kRulerLabelFormat = "%d:%02d";
// Holds no conversion, so it can be shown as it stands when there is no number to put into
// kFrameFormat.
inline constexpr std::string_view kNoFrameText = "Frame -";
// Formats such as kExportCountFormat reach snprintf through data(), which passes no length, so a
// format must view a whole literal with its terminating zero and not a part of one. Arguments must
// match the conversions in number, type and order.
inline constexpr std::string_view kFrameFormat = "Frame %d";
inline constexpr std::string_view kSpeedLabel = "Speed";
inline constexpr std::string_view kGapTooltip = "No tracking data in this part of the take";
// Capitalised for the count label, where TextUtil::FormatTextInt combines it with the number of
// takes.
inline constexpr std::string_view kTakesNoun = "Takes";
// Used by the export entry for exactly one row and handed to RemoveItems as the noun for what is
// deleted. With kExportCountFormat, one row gives "Export 1 take" and three rows give "Export 3
// takes".
inline constexpr std::string_view kTakeNoun = "take";
inline constexpr std::string_view kTakesNounLower = "takes";
// "Export 2 takes".
inline constexpr std::string_view kExportCountFormat = "Export %d %s";
// The list's menu offers this entry only for exactly one selected row.
inline constexpr std::string_view kDuplicateEntry = "Duplicate";
inline constexpr std::string_view kMultiTakeFormat = "%d takes selected";
inline constexpr std::string_view kExportOneText = "Export take";
// The plural is fixed in the text, so a single take needs kExportOneText; kExportCountFormat takes
// its noun as a second argument instead.
inline constexpr std::string_view kExportManyFormat = "Export %d takes";
// Range rows: frame and time.
inline constexpr std::string_view kRangeFormat = "%d (%s)";
// These are strftime conversions, unlike the printf formats around them: %m is the month and %M
// the minute, so changing the case gives a plausible but wrong text. Hours run from 00 to 23.
inline constexpr std::string_view kDateFormat = "%Y-%m-%d %H:%M";
// The leading space belongs to the text, so it can be appended straight to a name: "Walk" becomes
// "Walk (cropped)". The same holds for kDuplicateSuffix and kNoAvatarSuffix.
inline constexpr std::string_view kCropSuffix = " (cropped)";
inline constexpr std::string_view kDuplicateSuffix = " (copy)";
// Has a space on both sides because it stands between two texts: "Walk" and "Robot" join to "Walk
// for Robot".
inline constexpr std::string_view kApplyPrefix = " for ";
inline constexpr std::string_view kNoAvatarSuffix = " (no avatar)";
inline constexpr std::string_view kAvatarMenuPrefix = "Avatar: ";
inline constexpr std::string_view kNoAvatarText = "None";
inline constexpr std::string_view kImportDialogTitle = "Import an avatar for a copy of the take";

// ---- messages ----
// Take name, then the output target's name.
inline constexpr std::string_view kTakeModeErrorFormat =
    "Take %s was recorded with live output to %s, which this set-up does not offer";
inline constexpr std::string_view kCopyFailedPrefix = "Could not make the copy ";
inline constexpr std::string_view kCopyFailedSuffix = "";
// Takes three strings in this order: the copy's name, the source take's name and the reason. The
// quotation marks are part of the format, so the names go in bare.
inline constexpr std::string_view kCopyFailedLog = "Copying into \"%s\" from take \"%s\" failed: %s";
// Shown when the export stops on an error of its own (the reason follows).
inline constexpr std::string_view kExportStoppedPrefix = "The export stopped: ";
// Takes a name, two frame numbers, a second name and a frame count, in that order. A string where
// %d stands, or a number where %s stands, is undefined behaviour.
inline constexpr std::string_view kCroppedLog = "The take \"%s\" keeps frames %d to %d of \"%s\" (%d frames)";
inline constexpr std::string_view kNoStudioLog = "The take editor cannot open the studio here: no studio is installed";

// ---- the ruler's label intervals, seconds: ascending, multiples of 60 for long clips ----
inline constexpr std::array<std::int32_t, 12> kTickIntervals{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};

// ---- export format names in usage events, by format value (others: the number) ----
inline constexpr const auto& kExportFormatNames = ui::PageTexts::kExportFormatLabels;

// ---- usage-event payload keys and values ----
inline constexpr std::string_view kKeySetting = "setting";
inline constexpr std::string_view kKeyPrevious = "previous";
inline constexpr std::string_view kKeyValue = "value";
inline constexpr std::string_view kKeyTrigger = "trigger";
// In a selection report, true once the take is selected and false when it is refused. A
// deselection is an event of its own with no payload.
inline constexpr std::string_view kKeySuccess = "success";
// Stays in the selection report on success too, with an empty value, so both outcomes carry the
// same keys.
inline constexpr std::string_view kKeyReason = "reason";
// Rests on DataPath being non-empty alone; whether the file can be read is not checked.
inline constexpr std::string_view kKeyHasData = "has data";
// The live output target's name, or an empty value for a take recorded without live output.
inline constexpr std::string_view kKeyMode = "mode";
// What is counted depends on the event: the rows selected when the menu was built, the takes
// removed, or the takes handed to the export.
inline constexpr std::string_view kKeyCount = "count";
inline constexpr std::string_view kKeySource = "source";
// Text in either case: the name from kExportFormatNames, or the number written out when the value
// lies outside that array, so -1 is sent as "-1".
inline constexpr std::string_view kKeyFormat = "format";
// In an export report this key and the three value keys go out only when options.Format is not 0,
// which makes four entries for format 0 and eight otherwise.
inline constexpr std::string_view kKeyFlag = "flag";
// In an export report, values a, b and c carry RootScale, UnitScale and TranslationScale in that
// order.
inline constexpr std::string_view kKeyValueA = "value a";
inline constexpr std::string_view kKeyValueB = "value b";
inline constexpr std::string_view kKeyValueC = "value c";
inline constexpr std::string_view kKeyStartFrame = "start frame";
inline constexpr std::string_view kKeyEndFrame = "end frame";
inline constexpr std::string_view kKeyFrames = "frames";
inline constexpr std::string_view kKeyHadAvatar = "had avatar";
inline constexpr std::string_view kKeyGaveAvatar = "gave avatar";
inline constexpr std::string_view kSettingRename = "rename";
// Goes under kKeySetting when the export entry of the list's menu is chosen. kSourceList has the
// same text but goes under kKeySource when the export itself starts.
inline constexpr std::string_view kSettingTakeList = "take list";
inline constexpr std::string_view kSettingExport = "export";
inline constexpr std::string_view kSettingCrop = "crop";
inline constexpr std::string_view kSettingDuplicate = "duplicate";
inline constexpr std::string_view kSettingCopy = "copy";
inline constexpr std::string_view kSettingAvatarMenu = "target avatar";
inline constexpr std::string_view kSettingLoop = "loop";
inline constexpr std::string_view kSettingSpeed = "speed";
inline constexpr std::string_view kSettingStartHandle = "range start";
inline constexpr std::string_view kSettingEndHandle = "range end";
inline constexpr std::string_view kSourceList = "take list";
inline constexpr std::string_view kSourceDetails = "take details";
inline constexpr std::string_view kSourceButton = "button";
inline constexpr std::string_view kSourceSpaceKey = "space key";
// Sent with success false; the user gets the longer kTakeModeErrorFormat message for the same
// refusal.
inline constexpr std::string_view kReasonTargetMissing = "output target not available";
inline constexpr std::string_view kValueSet = "set";
inline constexpr std::string_view kValueNone = "none";

}  // namespace appweave::browser::TakeEditorTexts
