// The names, classes, custom style properties, texts and event keys that the page services and
// their UI documents share: the documents under documents/ use these exact texts, the code looks
// elements up by them, so a renamed element fails the document tests instead of a page.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace appweave::ui::PageTexts {

// ---- documents (copied to the build's resources folder) ----
inline constexpr std::string_view kDialogDocument = "UI/Pages/Dialog.xml";
inline constexpr std::string_view kPopupLayerDocument = "UI/Pages/PopupLayer.xml";
inline constexpr std::string_view kPagesSheet = "UI/Pages/Pages.sheet";
inline constexpr std::string_view kPresenterDocument = "UI/Pages/Presenter.xml";

// ---- presenter (the overlay carries the framework's presenter host name) ----
inline constexpr std::string_view kPresenterContent = "page-message-content";

// ---- dialog ----
inline constexpr std::string_view kDialog = "dialog";
inline constexpr std::string_view kDialogHeaderClass = "dialog__header";
inline constexpr std::string_view kDialogNoTitleClass = "dialog__header--no-title";
inline constexpr std::string_view kDialogTitle = "dialog-title";
inline constexpr std::string_view kDialogText = "dialog-text";
// The first button's name is also the caption of the default button a dialog gets when its
// caller passes no first record.
inline constexpr std::string_view kDialogButtonFirst = "OK";
inline constexpr std::string_view kDialogButtonSecond = "dialog-button-second";
inline constexpr std::string_view kDialogButtonThird = "dialog-button-third";
inline constexpr std::string_view kDialogNormalClass = "dialog__button--normal";
inline constexpr std::string_view kDialogAlternateClass = "dialog__button--alternate";
inline constexpr std::string_view kDialogAccentClass = "dialog__button--accent";
inline constexpr std::string_view kDialogCancelledLog = "Dialog request replaced by a newer one before a choice: ";

// ---- popups ----
inline constexpr std::string_view kPopupLayer = "popup-layer";
inline constexpr std::string_view kPopupLayerShade = "popup-layer-shade";
// Template parts.
inline constexpr std::string_view kPopupBody = "popup-body";
inline constexpr std::string_view kPopupArrow = "popup-arrow";
inline constexpr std::string_view kPopupTitle = "popup-title";
inline constexpr std::string_view kPopupBodyLabel = "popup-body-label";
inline constexpr std::string_view kPopupMessage = "popup-message";
inline constexpr std::string_view kPopupCustomHost = "popup-custom";
inline constexpr std::string_view kPopupItemsSection = "popup-items-section";
inline constexpr std::string_view kPopupItems = "popup-items";
inline constexpr std::string_view kPopupAction = "popup-action";
inline constexpr std::string_view kPopupConfirm = "popup-confirm";
inline constexpr std::string_view kPopupScroll = "popup-scroll";
// Template classes.
inline constexpr std::string_view kPopupHasTitleClass = "popup--has-title";
inline constexpr std::string_view kPopupKind1Class = "popup--kind-1";
inline constexpr std::string_view kPopupKind2Class = "popup--kind-2";
inline constexpr std::string_view kPopupFlagClass = "popup--flag";
inline constexpr std::string_view kPopupMessageClass = "popup--message";
inline constexpr std::string_view kPopupLinkClass = "popup--link";
// Item rows.
inline constexpr std::string_view kPopupRowClass = "popup-item-row";
inline constexpr std::string_view kPopupMarkerClass = "popup-item-marker";
inline constexpr std::string_view kPopupItemClass = "popup-item";
// Custom style properties: the template's margin and maximum width, a target's anchor fraction.
inline constexpr std::string_view kPopupMarginProperty = "--popup-margin";
inline constexpr std::string_view kPopupMaxWidthProperty = "--popup-max-width";
inline constexpr std::string_view kPopupAnchorFractionProperty = "--popup-anchor-fraction";
// Classes application elements carry.
inline constexpr std::string_view kInfoAnchorClass = "info-anchor";
inline constexpr std::string_view kDisabledTooltipClass = "tooltip--disabled-shown";
inline constexpr std::string_view kTitledTooltipClass = "tooltip--titled";
inline constexpr std::string_view kReportedTooltipClass = "tooltip--reported";
// Texts.
inline constexpr std::string_view kPopupMessageTitle = "Details";
inline constexpr std::string_view kPopupItemPrefix = "\u2022 ";
inline constexpr std::string_view kPopupItemSeparator = ": ";
inline constexpr std::array<std::string_view, 2> kTooltipSeparators{"\n", "|"};
// Every shown popup text goes through TextUtil::FormatIntText with this number and format.
inline constexpr int kPopupFormatNumber = 120;
inline constexpr std::string_view kPopupFormatText = "{0}";
// Event keys.
inline constexpr std::string_view kEventKeyElement = "element";
inline constexpr std::string_view kEventKeyDuration = "duration";
// Element keys skip names with this prefix and these two names.
inline constexpr std::string_view kElementKeyExcludedPrefix = "unity-";
inline constexpr std::array<std::string_view, 2> kElementKeyExcludedNames{"content", "root"};

// ---- page switcher ----
inline constexpr std::string_view kSwitcherPageClass = "switcher-page";
inline constexpr std::string_view kSwitcherStepClass = "switcher-step";
inline constexpr std::string_view kSwitcherStepView = "switcher-steps";
inline constexpr std::string_view kSwitcherPrevious = "switcher-previous";
inline constexpr std::string_view kSwitcherNext = "switcher-next";
inline constexpr std::string_view kSwitcherExpand = "switcher-expand";
inline constexpr std::string_view kSwitcherCollapse = "switcher-collapse";
inline constexpr std::string_view kSwitcherCollapsedClass = "switcher--collapsed";
// The one page reported under another name, and the class it sets on the root.
inline constexpr std::string_view kSwitcherSpecialPage = "GettingStarted";
inline constexpr std::string_view kSwitcherSpecialReportedAs = "getting_started";
inline constexpr std::string_view kSwitcherSpecialClass = "switcher--getting-started";
inline constexpr std::string_view kEventKeyPage = "page";
inline constexpr std::string_view kEventKeyAction = "action";
inline constexpr std::string_view kEventKeyFrom = "from";
inline constexpr std::string_view kEventKeyTo = "to";
inline constexpr std::string_view kActionExpand = "expand";
inline constexpr std::string_view kActionCollapse = "collapse";

// ---- small elements ----
inline constexpr std::string_view kElementSlotClass = "element-slot";
inline constexpr std::string_view kLabeledButtonType = "LabeledButton";
inline constexpr std::string_view kLabeledButtonClass = "labeled-button";
// The label's element name is also the markup attribute that sets its text.
inline constexpr std::string_view kLabeledButtonLabel = "label-text";
inline constexpr std::string_view kLabeledButtonLabelClass = "labeled-button__label";
inline constexpr std::string_view kLabeledButtonButton = "labeled-button-button";
inline constexpr std::string_view kLabeledButtonButtonClass = "labeled-button__button";
inline constexpr std::string_view kLabeledButtonButtonClass2 = "button--small";

// ---- wheel and scale ----
// A number field inside a slider row keeps the row's slider range.
inline constexpr std::string_view kSliderRow = "slider-row";
inline constexpr std::string_view kUiScaleKey = "appweave.ui.scale";
inline constexpr std::string_view kScaleSourceKeyboard = "keyboard";
inline constexpr std::string_view kActionScaleChange = "ui_scale";
inline constexpr std::string_view kEventKeySource = "source";

// ---- solver option toggle ----
inline constexpr std::string_view kSolverOptionLockedClass = "solver-option--locked";
inline constexpr std::string_view kSolverOptionLabelClass = "solver-option__label";
inline constexpr std::string_view kSolverOptionLockedTooltip =
    "This character uses the newer solver, which always applies this option.";
inline constexpr std::string_view kSolverOptionLabelTooltip = "Applies to characters solved by the first solver.";

}  // namespace appweave::ui::PageTexts

// ---- Start page: update check and installer launch ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kInstallerProgressPrefix = "Downloading version ";
inline constexpr std::string_view kInstallerProgressSuffix = "…";
inline constexpr std::string_view kInstallerDoneSuffix = " downloaded. Starting the installer…";
inline constexpr std::string_view kInstallerFailed = "The update could not be downloaded. Please try again later.";
inline constexpr std::string_view kInstallerLaunchFailed = "The installer could not be started.";
inline constexpr std::string_view kInstallerLogPrefix = "Update download failed: ";
inline constexpr std::string_view kInstallerCancelled = "the download was cancelled";
inline constexpr std::string_view kInstallerNoKey = "no release signing key is built in, so no installer is started";
inline constexpr std::string_view kInstallerEmpty = "the downloaded installer is missing or empty";
inline constexpr std::string_view kInstallerNotExecutable = "the downloaded file is not an installer of this platform";
inline constexpr std::string_view kInstallerBadSignature = "the installer's signature does not verify";
inline constexpr std::string_view kInstallerBadAddress = "the installer's address is not an https address";
inline constexpr std::string_view kInstallerLinuxExtension = ".run";
inline constexpr std::string_view kInstallerWindowsExtension = ".exe";
}  // namespace appweave::ui::PageTexts

// ---- Stream status report ----
namespace appweave::ui::PageTexts {
// The header line begins with a fixed tag of this many characters, which is not shown.
inline constexpr std::size_t kReportHeaderSkip = 8;
inline constexpr std::string_view kReportPartSeparator = " | ";  // header parts, row values, words
inline constexpr std::string_view kReportKeySeparator = ": ";    // key and value of a line
inline constexpr std::string_view kReportLineJoin = "\n";        // further lines, as shown
inline constexpr std::array<std::string_view, 3> kReportRowKeys{"Target", "Rate", "Format"};
inline constexpr std::string_view kReportWordsKey = "Devices";
// Keyed lines with a place of their own, left out of the further lines.
inline constexpr std::array<std::string_view, 4> kReportOwnPrefixes{"Target", "Rate", "Format", "Devices"};
// A word's text ends in this many characters that are not shown.
inline constexpr std::size_t kReportWordTrim = 4;
}  // namespace appweave::ui::PageTexts

// ---- Stream status report view ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kReportPanel = "stream-report";
inline constexpr std::string_view kReportSubArea = "stream-report-area";
inline constexpr std::string_view kReportRunningMark = "stream-report-mark";
inline constexpr std::string_view kReportRunningClass = "stream-report-mark--running";
inline constexpr std::string_view kReportHeader = "report-header";
inline constexpr std::string_view kReportHeaderDetail = "report-header-detail";
inline constexpr std::string_view kReportSummaryName = "report-summary-name";
inline constexpr std::string_view kReportSummaryValue = "report-summary-value";
inline constexpr std::string_view kReportFurther = "report-further";
inline constexpr std::string_view kReportWords = "report-words";
inline constexpr std::string_view kReportWordsListedClass = "report-words--listed";
inline constexpr std::array<std::string_view, 3> kReportRows{"report-row-1", "report-row-2", "report-row-3"};
inline constexpr std::string_view kReportRowMain = "report-row-main";
inline constexpr std::string_view kReportRowSecond = "report-row-second";
inline constexpr std::array<std::string_view, 3> kReportWordGroups{"report-word-1", "report-word-2", "report-word-3"};
inline constexpr std::string_view kReportWordRow = "report-word-row";
inline constexpr std::string_view kReportWordName = "report-word-name";
inline constexpr std::string_view kReportWordValue = "report-word-value";
inline constexpr std::string_view kStreamNoticeFoldout = "stream-notice";
inline constexpr std::string_view kStreamNoticeLabel = "stream-notice-label";
inline constexpr std::string_view kReportRefreshFailed = "Stream status report: the refresh failed";
}  // namespace appweave::ui::PageTexts

// ---- Stream output settings section ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kStreamHostField = "stream-host-field";
inline constexpr std::string_view kStreamPortField = "stream-port-field";
// The option toggles' names are also their names in usage events and the stream's feature list.
inline constexpr std::string_view kStreamOptionA = "second-port";
inline constexpr std::string_view kStreamOptionB = "fingers";
inline constexpr std::string_view kStreamFormatButton = "stream-format-button";
inline constexpr std::string_view kStreamFormatButtonText = "{0}";
inline constexpr std::string_view kStreamParams = "format-params";
inline constexpr std::array<std::string_view, 3> kStreamParamFields{"format-param-a", "format-param-b", "format-param-c"};
inline constexpr std::string_view kStreamExtra = "stream-extra";
inline constexpr std::string_view kEventKeyItem = "item";
inline constexpr std::string_view kEventKeyOld = "old";
inline constexpr std::string_view kEventKeyNew = "new";
inline constexpr std::string_view kEventKeyDetail = "detail";
inline constexpr std::string_view kStreamBadHost = "Stream output: the host is no IPv4 address; the default host is used";
inline constexpr std::string_view kStreamBadPort = "Stream output: the port is outside 1..65535; the default port is used";
}  // namespace appweave::ui::PageTexts

// ---- Remote notice of the stream format menu ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kNoticeSeenKey = "stream_remote_notice_seen";
inline constexpr std::string_view kNoticeKeySeparator = "\n--\n";
inline constexpr std::string_view kNoticeTitleKey = "remote_notice_title";
inline constexpr std::string_view kNoticeBodyKey = "remote_notice_body";
// The service writes line breaks as this text.
inline constexpr std::string_view kNoticeLineBreakText = "\\n";
inline constexpr std::string_view kNoticeName = "remote_notice";
inline constexpr std::string_view kNoticeSourceKey = "stream_format_menu";
inline constexpr std::string_view kNoticeConfirm = "Learn more";
inline constexpr std::string_view kNoticeAddress = "https://appweave.example/remote-control";
inline constexpr std::string_view kNoticeFetchFailed = "Remote notice: the service's texts could not be read";
inline constexpr std::int32_t kNoticeRowFormat = 10;
}  // namespace appweave::ui::PageTexts

// ---- Stream control section ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kStreamHelpButton = "stream-help-button";
inline constexpr std::string_view kStreamMainButton = "stream-main-button";
inline constexpr std::string_view kStreamMainInner = "stream-main-inner";
inline constexpr std::string_view kStreamStateLabel = "stream-state-label";
inline constexpr std::string_view kStreamInfoButton = "stream-info-button";
inline constexpr std::string_view kStreamCheckArea = "stream-check-area";
inline constexpr std::string_view kStreamCheckButton = "stream-check-button";
inline constexpr std::string_view kStreamCheckLabel = "stream-check-label";
inline constexpr std::string_view kStreamIdleClass = "stream-main-button--idle";
inline constexpr std::string_view kStreamIdleInnerClass = "stream-main-inner--idle";
inline constexpr std::string_view kStreamStateRunning = "Streaming";
inline constexpr std::string_view kStreamStateStopped = "Start streaming";
inline constexpr std::string_view kStreamHelpBase = "https://appweave.example/help/streaming";
inline constexpr std::string_view kStreamHelpSeparator = "#";
inline constexpr std::string_view kStreamLinkName = "stream_help";
inline constexpr std::string_view kStreamBaseFeature = "stream";
inline constexpr std::string_view kStreamBlockedItem = "stream_blocked";
inline constexpr std::string_view kStreamBlockedLabel = "Streaming";
inline constexpr std::string_view kStreamBlockedValue = "not available now";
inline constexpr std::string_view kStreamBlockedTitle = "This cannot run now";
inline constexpr std::string_view kStreamBlockedSuffix = ": stop what blocks it first.";
inline constexpr std::string_view kStreamBlockedPopup = "stream_blocked_popup";
inline constexpr std::string_view kEventKeyNames = "names";
inline constexpr std::string_view kStreamStopReason = "stopped";
inline constexpr std::string_view kStreamQuitReason = "quit";
inline constexpr std::string_view kStreamErrorReason = "errors";
inline constexpr std::string_view kStreamTooManyErrors = "The stream ended after repeated errors.";
inline constexpr std::string_view kCheckName = "remote_check";
inline constexpr std::string_view kEventKeySuccess = "success";
inline constexpr std::string_view kEventKeyReason = "reason";
inline constexpr std::string_view kCheckCountdownPrefix = "Checking in ";
inline constexpr std::string_view kCheckWaiting = "Waiting for the receiver...";
inline constexpr std::string_view kCheckIdle = "Check the receiver";
inline constexpr std::string_view kCheckStatus3 = "The receiver is ready.";
inline constexpr std::string_view kCheckStatusOther = "The receiver is busy.";
inline constexpr std::string_view kCheckStatus3Suffix = " The receiver is ready.";
struct CheckOutcomeText {
  std::string_view Reason;
  std::string_view Text;
};
inline constexpr CheckOutcomeText kCheckNotSent{"not_sent", "The check could not be sent."};
inline constexpr CheckOutcomeText kCheckNotRunning{"not_running", "The stream is not running."};
inline constexpr CheckOutcomeText kCheckNoAnswer{"no_answer", "The receiver did not answer."};
inline constexpr CheckOutcomeText kCheckCode1{"code_1", "The receiver refused the check."};
inline constexpr CheckOutcomeText kCheckCode2{"code_2", "The receiver has no character."};
inline constexpr CheckOutcomeText kCheckCode4{"code_4", "The receiver is out of date."};
inline constexpr CheckOutcomeText kCheckOtherCode{"other_code", "The receiver reported a problem."};
inline constexpr std::string_view kClipTick = "check_tick";
inline constexpr std::string_view kClipSuccess = "check_success";
inline constexpr std::string_view kClipFailure = "check_failure";
}  // namespace appweave::ui::PageTexts
