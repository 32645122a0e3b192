// The names, classes, custom style properties, texts and event keys that the page services and
// their UI documents share: the documents under documents/ use these exact texts, the code looks
// elements up by them, so a renamed element fails the document tests instead of a page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace appweave::ui::PageTexts {

// ---- documents (copied to the build's resources folder) ----
inline constexpr std::string_view kDialogDocument = "UI/Pages/Dialog.xml";
inline constexpr std::string_view kPopupLayerDocument = "UI/Pages/PopupLayer.xml";
inline constexpr std::string_view kPagesSheet = "UI/Pages/Pages.sheet";
inline constexpr std::string_view kPresenterDocument = "UI/Pages/Presenter.xml";

// ---- presenter (the overlay carries the framework's presenter host name) ----
inline constexpr std::string_view kPresenterContent = "page-message-content";
// Shown (and logged) when a page reports a page the application has no scene for: the user stays
// on the page they are on.
inline constexpr std::string_view kNoSuchPagePrefix = "There is no page named ";
inline constexpr std::string_view kNoSuchPageSuffix = "; staying on this page.";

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
// Every shown popup text goes through TextUtil::FormatIntText with this number.
inline constexpr int kPopupFormatNumber = 120;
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
// Followed by the refusal's cause and a full stop.
inline constexpr std::string_view kInstallerRefusedPrefix = "The update was not installed: ";
inline constexpr std::string_view kInstallerLaunchFailed = "The installer could not be started.";
inline constexpr std::string_view kInstallerLogPrefix = "Update download failed: ";
inline constexpr std::string_view kInstallerStartLogPrefix = "The installer could not be started: ";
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

// ---- Self-hiding scroll bars ----
namespace appweave::ui::PageTexts {
// On a scroll bar whose hiding is set up.
inline constexpr std::string_view kAutoScrollerClass = "scroller--auto-hide";
// Shows a scroll bar; the pages' sheets hide scroll bars without it.
inline constexpr std::string_view kScrollerVisibleClass = "scroller--visible";
// A bar hides this long after the last activity on it or its view.
inline constexpr std::int64_t kScrollerHideDelayMs = 1000;
}  // namespace appweave::ui::PageTexts

// ---- Stream status report view ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kReportPanel = "stream-report";
inline constexpr std::string_view kReportArea = "stream-report__area";
inline constexpr std::string_view kReportHeaderLabel = "stream-report__header";
inline constexpr std::string_view kReportHeaderDetailLabel = "stream-report__header-detail";
inline constexpr std::string_view kReportSummaryNameLabel = "stream-report__summary-name";
inline constexpr std::string_view kReportSummaryValueLabel = "stream-report__summary-value";
inline constexpr std::string_view kReportFurtherLabel = "stream-report__further";
inline constexpr std::string_view kReportWordContainer = "stream-report__words";
inline constexpr std::array<std::string_view, 3> kReportRows{"stream-report__row-1", "stream-report__row-2",
                                                             "stream-report__row-3"};
inline constexpr std::string_view kReportRowMainLabel = "stream-report__row-main";
inline constexpr std::string_view kReportRowSecondLabel = "stream-report__row-second";
inline constexpr std::array<std::string_view, 3> kReportWordGroups{"stream-report__word-group-1", "stream-report__word-group-2",
                                                                   "stream-report__word-group-3"};
inline constexpr std::string_view kReportWordRow = "stream-report__word-row";
inline constexpr std::string_view kReportWordNameLabel = "stream-report__word-name";
inline constexpr std::string_view kReportWordValueLabel = "stream-report__word-value";
inline constexpr std::string_view kReportNoticeFoldout = "stream-report__notice";
inline constexpr std::string_view kReportNoticeLabel = "stream-report__notice-text";
// On the word container while the report lists words.
inline constexpr std::string_view kReportWordsListedClass = "stream-report__words--listed";
// Colour markers: "<color=good>" becomes "<color=#RRGGBBAA>" with the label's "--report-good-color".
inline constexpr std::array<std::string_view, 4> kReportColorKeys{"good", "warn", "bad", "info"};
inline constexpr std::string_view kReportMarkerOpen = "<color=";
inline constexpr std::string_view kReportColorOpen = "<color=#";
inline constexpr std::string_view kReportMarkerClose = ">";
inline constexpr std::string_view kReportColorPrefix = "--report-";
inline constexpr std::string_view kReportColorSuffix = "-color";
}  // namespace appweave::ui::PageTexts

// ---- start page ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kStartPageDocument = "UI/Pages/StartPage.xml";
inline constexpr std::string_view kStartRoot = "start-root";
inline constexpr std::string_view kStartVersionLabel = "start-version";
inline constexpr std::string_view kStartSections = "start-sections";
inline constexpr std::string_view kStartMessageSection = "start-message";
// Every section's text label carries this name.
inline constexpr std::string_view kStartSectionLabel = "start-section-label";
inline constexpr std::string_view kStartBusy = "start-busy";
inline constexpr std::string_view kStartBusySpinner = "start-busy-spinner";
inline constexpr std::string_view kStartBusyText = "start-busy-text";
inline constexpr std::string_view kStartBusyCancel = "start-busy-cancel";
inline constexpr std::string_view kStartShowcaseHost = "start-showcase-host";
inline constexpr std::string_view kStartShowcase = "start-showcase";
// Sign-in section. The e-mail field's, the sign-up button's and the browser button's names are
// also the sign-in methods reported, and the first two the field kinds of error messages.
inline constexpr std::string_view kSignInSection = "sign-in-section";
inline constexpr std::string_view kSignInEmail = "email";
inline constexpr std::string_view kSignInPassword = "password";
inline constexpr std::string_view kSignInConfirm = "password-confirm";
inline constexpr std::string_view kSignInButton = "sign-in";
inline constexpr std::string_view kSignUpButton = "sign-up";
inline constexpr std::string_view kSignInResetButton = "reset-password";
inline constexpr std::string_view kSignInBrowserButton = "browser";
inline constexpr std::string_view kSignInToSignUp = "to-sign-up";
inline constexpr std::string_view kSignInToSignIn = "to-sign-in";
inline constexpr std::string_view kSignInError = "sign-in-error";
inline constexpr std::string_view kSignInShowPassword = "show-password";
inline constexpr std::string_view kSignInHidePassword = "hide-password";
// Upgrade section.
inline constexpr std::string_view kUpgradeSection = "upgrade-section";
inline constexpr std::string_view kUpgradeNotes = "upgrade-notes";
inline constexpr std::string_view kUpgradeButton = "upgrade-update";
inline constexpr std::string_view kUpgradeSkip = "upgrade-skip";
inline constexpr int kUpgradeNotesFormatNumber = 140;
// Account check section.
inline constexpr std::string_view kAccountSection = "account-section";
inline constexpr std::string_view kAccountRetry = "account-retry";
inline constexpr std::string_view kAccountResend = "account-resend";
inline constexpr std::string_view kAccountSignOut = "account-sign-out";
// Texts.
inline constexpr std::string_view kStartVersionPrefix = "Version ";
inline constexpr std::string_view kStartBusyReach = "Connecting…";
inline constexpr std::string_view kStartBusyReleases = "Checking for updates…";
inline constexpr std::string_view kStartBusyAnnouncements = "Loading news…";
inline constexpr std::string_view kStartOffline = "The web service cannot be reached. Starting offline…";
inline constexpr std::string_view kStartReleasesFailed =
    "The list of releases could not be loaded. Please check your connection and restart.";
inline constexpr std::string_view kSignInBusyAccount = "Checking your sign-in…";
inline constexpr std::string_view kSignInBusySignIn = "Signing in…";
inline constexpr std::string_view kSignInBusyReset = "Requesting a new password…";
inline constexpr std::string_view kSignInBusyBrowser = "Waiting for the browser sign-in…";
inline constexpr std::string_view kSignInBusyFlag = "Checking your account…";
inline constexpr std::string_view kSignInBusyResend = "Sending the e-mail again…";
inline constexpr std::string_view kSignInE1 = "Please fill in every field.";
inline constexpr std::string_view kSignInE2 = "The passwords do not match.";
inline constexpr std::string_view kSignInE3 = "Please enter your e-mail address.";
inline constexpr std::string_view kSignInC1 = "The browser sign-in was cancelled.";
inline constexpr std::string_view kSignInC2 = "The browser sign-in did not complete.";
inline constexpr std::string_view kSignInMethodStored = "stored-session";
inline constexpr std::string_view kSignInMethodReset = "reset";
inline constexpr std::string_view kSignInResetPrefix = "We sent an e-mail to ";
inline constexpr std::string_view kSignInResetSuffix = " with a link to choose a new password.";
inline constexpr std::string_view kErrorDefaultMessage = "Something went wrong. Please try again.";
inline constexpr std::string_view kErrorDefaultKind = "unknown";
inline constexpr std::string_view kErrorGeneralKind = "general";
// The service's wording that the form replaces with its own.
inline constexpr std::string_view kErrorReplacedMessage = "Unable to log in with provided credentials.";
inline constexpr std::string_view kErrorReplacingMessage = "The e-mail address or the password is not right.";
// Members of the service's error document, in the order they are read.
inline constexpr std::string_view kErrorMemberEmail = "email";
inline constexpr std::string_view kErrorMemberPassword = "password";
inline constexpr std::string_view kErrorMemberGeneral = "non_field_errors";
inline constexpr std::string_view kAccountCheckPrefix = "Please confirm the account ";
inline constexpr std::string_view kAccountCheckSuffix = " through the link in the e-mail we sent you.";
// Events.
inline constexpr std::string_view kEventKeySuccess = "success";
inline constexpr std::string_view kEventKeyMethod = "method";
inline constexpr std::string_view kEventKeyMessage = "message";
inline constexpr std::string_view kEventKeyDetailA = "detail_a";
inline constexpr std::string_view kEventKeyDetailB = "detail_b";
inline constexpr std::string_view kEventKeyFieldKind = "field";
inline constexpr std::string_view kEventKeySignOutSource = "source";
inline constexpr std::string_view kEventSignOutSource = "account_check";
inline constexpr std::string_view kEventSignOutMessage = "signed_out";
inline constexpr std::string_view kEventKeySignOutUser = "user_action";
// Release list log texts.
inline constexpr std::string_view kStartRunningReleaseLog = "Start page: release list read";
}  // namespace appweave::ui::PageTexts

// ---- announcements ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kAnnouncementSeenKey = "announcements.seen";
inline constexpr std::string_view kAnnouncementSection = "announcement-section";
inline constexpr std::string_view kAnnouncementTitle = "announcement-title";
inline constexpr std::string_view kAnnouncementText = "announcement-text";
inline constexpr std::string_view kAnnouncementTick = "announcement-tick";
inline constexpr std::string_view kAnnouncementConfirm = "announcement-confirm";
inline constexpr std::string_view kAnnouncementPicture = "announcement-picture";
inline constexpr std::string_view kEventKeyAnnouncementId = "id";
}  // namespace appweave::ui::PageTexts

// ---- menu bar ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kMenuBarDocument = "UI/Pages/MenuBar.xml";
inline constexpr std::string_view kMenuBar = "menu-bar";
inline constexpr std::string_view kMenuAccount = "menu-account";
inline constexpr std::string_view kMenuAccountBadge = "menu-account-badge";
inline constexpr std::string_view kMenuAccountSignedOut = "menu-account-signed-out";
inline constexpr std::string_view kMenuAccountSignedInClass = "menu-bar__account--signed-in";
inline constexpr std::string_view kMenuAbout = "menu-about";
inline constexpr std::string_view kMenuLink = "menu-link";
inline constexpr std::string_view kMenuWorkspace = "menu-workspace";
inline constexpr std::string_view kMenuFolderWindows = "menu-folder-windows";
inline constexpr std::string_view kMenuFolderMac = "menu-folder-mac";
inline constexpr std::string_view kMenuFolderLinux = "menu-folder-linux";
inline constexpr std::string_view kMenuCapability = "menu-capability";
// Workspace switch results.
inline constexpr std::string_view kWorkspaceUnchanged = "unchanged";
inline constexpr std::string_view kWorkspaceOpened = "opened";
inline constexpr std::string_view kWorkspaceNotWorkspace = "not_a_workspace";
inline constexpr std::string_view kWorkspaceCancelled = "cancelled";
inline constexpr std::string_view kWorkspaceSourceRecent = "recent";
inline constexpr std::string_view kWorkspaceSourceBrowse = "browse";
inline constexpr std::string_view kWorkspaceBrowseLabel = "Browse…";
inline constexpr std::string_view kWorkspaceDialogTitle = "Choose a workspace folder";
// A folder holding this file but no workspace index belongs to something else.
inline constexpr std::string_view kWorkspaceMarkerFile = ".studio-folder";
inline constexpr std::string_view kWorkspaceNoticeTitle = "Not a workspace";
inline constexpr std::string_view kWorkspaceNoticeText =
    "This folder belongs to another part of the studio and cannot be opened as a workspace.";
// Remembered folders are shown with forward slashes.
inline constexpr std::string_view kWorkspacePathSearch = "\\";
inline constexpr std::string_view kWorkspacePathReplace = "/";
inline constexpr float kWorkspaceMenuOffset = 5.0f;
// Events and links.
inline constexpr std::string_view kEventKeyLinkName = "link";
inline constexpr std::string_view kEventKeyLinkDetail = "detail";
inline constexpr std::string_view kEventKeyFailure = "failure";
inline constexpr std::string_view kMenuAccountKey = "menu_account";
inline constexpr std::string_view kMenuAboutKey = "menu_about";
inline constexpr std::string_view kMenuFolderKey = "menu_folder";
inline constexpr std::string_view kMenuLinkName = "help";
inline constexpr std::string_view kMenuLinkAddress = "https://help.example.org/studio";
inline constexpr std::string_view kMenuSignedInTooltip = "Signed in as ";
inline constexpr std::string_view kMenuSignedOutTooltip = "Not signed in";
}  // namespace appweave::ui::PageTexts

// ---- export flow ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kExportLastFolderKey = "export.last_folder";
inline constexpr std::string_view kExportDialogTitle = "Export takes";
inline constexpr std::string_view kExportNameSuffixA = "_named";
inline constexpr std::string_view kExportNameSuffixB = "_full";
inline constexpr std::string_view kExportExtensionSeparator = ".";
inline constexpr std::string_view kExportLogFileName = "export_log.txt";
inline constexpr std::string_view kExportProgressText = "Exporting takes…";
inline constexpr std::string_view kExportClosingText = "Export finished";
inline constexpr std::string_view kExportSuccess = " was exported.";
inline constexpr std::string_view kExportFailure = "The export of ";
inline constexpr std::string_view kExportFailureSeparator = " failed: ";
inline constexpr std::string_view kExportAllDone = "Takes exported: ";
inline constexpr std::string_view kExportLogFailed = "The export log could not be written.";
// Event keys and values.
inline constexpr std::string_view kEventKeyExportAction = "action";
inline constexpr std::string_view kEventExportAction = "export";
inline constexpr std::string_view kEventKeyReason = "reason";
inline constexpr std::string_view kEventKeySuccessCount = "success_count";
inline constexpr std::string_view kEventKeyFailures = "failures";
inline constexpr std::string_view kEventExportCancelled = "cancelled";
inline constexpr std::string_view kEventExportPartial = "partial";
}  // namespace appweave::ui::PageTexts

// ---- export option row: format menu, format options, confirm button ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kExportRowFormatButton = "export-format-button";
inline constexpr std::string_view kExportRowFormatText = "Format: {0}";
inline constexpr std::string_view kExportRowOptions = "export-options";
inline constexpr std::string_view kExportRowFlag = "export-option-flag";
inline constexpr std::array<std::string_view, 3> kExportRowValues{"export-option-a", "export-option-b", "export-option-c"};
// The class of the row's confirm button (each place names its own button).
inline constexpr std::string_view kExportRowConfirmClass = "export-row__confirm";
// The menu's labels by export format, 0 to 4; also the format's name in usage events.
inline constexpr std::array<std::string_view, 5> kExportFormatLabels{"BVH", "FBX", "FBX (variant 2)",
                                                                      "FBX (variant 3)", "FBX (variant 4)"};
}  // namespace appweave::ui::PageTexts

// ---- Stream control section: the report's running mark and its refresh ----
namespace appweave::ui::PageTexts {
inline constexpr std::string_view kReportRunningMark = "stream-report__mark";
inline constexpr std::string_view kReportRunningClass = "stream-report__mark--running";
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
// The source key of the notice a page shows on its own notice button.
inline constexpr std::string_view kNoticePageSourceKey = "page_notice_button";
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
inline constexpr std::string_view kStreamInfoPopup = "stream-info-popup";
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

// ---- diagnostics panel ----
namespace appweave::ui::PageTexts {
// The panel's template container inside the page header, and its elements.
inline constexpr std::string_view kStreamSectionDocument = "UI/Pages/StreamSection.xml";
inline constexpr std::string_view kDiagnosticsDocument = "UI/Pages/DiagnosticsPanel.xml";
inline constexpr std::string_view kDiagRoot = "diagnostics";
inline constexpr std::string_view kDiagInfoLabel = "diagnostics__info";
inline constexpr std::string_view kDiagStatsLabel = "diagnostics__stats";
inline constexpr std::string_view kDiagRevealLogButton = "diagnostics__reveal-log";
inline constexpr std::string_view kDiagOpenLogButton = "diagnostics__open-log";
inline constexpr std::string_view kDiagUploadLogsButton = "diagnostics__upload-logs";
inline constexpr std::string_view kDiagUploadDiagnosticsButton = "diagnostics__upload-diagnostics";
inline constexpr std::array<std::string_view, 4> kDiagFrameRateButtons{"diagnostics__fps-1", "diagnostics__fps-2",
                                                                       "diagnostics__fps-3", "diagnostics__fps-4"};
inline constexpr std::array<int, 4> kDiagFrameRates{5, 30, 60, 120};
inline constexpr std::string_view kDiagFlagButton = "diagnostics__flag";
inline constexpr std::string_view kDiagCleanExports = "diagnostics__clean-exports";
inline constexpr std::string_view kDiagCleanTakes = "diagnostics__clean-takes";
inline constexpr std::string_view kDiagSliderA = "diagnostics__slider-a";
inline constexpr std::string_view kDiagSliderB = "diagnostics__slider-b";
inline constexpr std::string_view kDiagSliderALabel = "Image offset";
inline constexpr std::string_view kDiagSliderBLabel = "Image gain";
inline constexpr std::string_view kDiagFlagPrefix = "Diagnostic flag: ";
inline constexpr std::string_view kDiagFlagOn = "on";
inline constexpr std::string_view kDiagFlagOff = "off";
// Pattern of the info label, applied to the graphics device's name.
inline constexpr std::string_view kDiagInfoPattern = "Graphics device: {}";
// Statistics lines: a counter (name, total, growth since the last refresh), a value (name, value
// with two decimals). Sizes show in MiB with one decimal. Each "{}" takes the next value.
inline constexpr std::string_view kDiagCounterPattern = "{}: {} (+{})";
inline constexpr std::string_view kDiagValuePattern = "{}: {}";
inline constexpr std::string_view kDiagStatsSeparator = "\n";
// The statistics show this many percent of their label's font size.
inline constexpr int kDiagStatsSizePercent = 120;
// Log actions: the folder (reveal) and the file (open) as file URLs for the desktop's opener.
inline constexpr std::string_view kDiagNoWebClient = "Diagnostics: no web client in the scene; the logs were not uploaded.";
inline constexpr std::string_view kDiagLogUploaded = " (log upload)";
// One failure line when an upload yields no record (the text holds the log's path).
inline constexpr std::string_view kDiagLogUploadFailed = "Diagnostics: the upload of {} failed.";
// Clean-ups: subject, title, item word, description.
inline constexpr std::string_view kDiagTakesSubject = "Take folder";
inline constexpr std::string_view kDiagTakesTitle = "Clean up takes";
inline constexpr std::string_view kDiagTakesItem = "take files";
inline constexpr std::string_view kDiagTakesDescription = "These files belong to no take of the workspace.";
inline constexpr std::string_view kDiagExportsSubject = "Avatar folder";
inline constexpr std::string_view kDiagExportsTitle = "Clean up avatars";
inline constexpr std::string_view kDiagExportsItem = "avatar files";
inline constexpr std::string_view kDiagExportsDescription = "These files belong to no avatar or take of the workspace.";
inline constexpr std::string_view kDiagExportsBusy = "Finish the current work before cleaning up.";
inline constexpr std::string_view kDiagNothingToDelete = ": nothing to delete.";
inline constexpr std::string_view kDiagListSeparator = "\n";
inline constexpr std::string_view kDiagMoreEntries = "\n... and {} more";
inline constexpr std::size_t kDiagListedEntries = 8;
inline constexpr std::string_view kDiagNoteEmptyIndex = "The workspace holds no takes or avatars.";
inline constexpr std::string_view kDiagNoteInUse = "Files in use by takes and avatars are kept.";
inline constexpr std::string_view kDiagConfirmPattern = "Delete {} {}";
inline constexpr std::string_view kDiagCancelLabel = "Cancel";
// Body: (count, item word, folder, description, size in MiB, list, note).
inline constexpr std::string_view kDiagBodyPattern = "{} {} in {}\n{}\nSize: {} MiB\n\n{}\n\n{}";
inline constexpr std::string_view kDiagDeletedPattern = "{}: deleted {} {} ({} MiB).";
inline constexpr std::string_view kDiagFailedPattern = "{}: deleted {}, {} could not be deleted.";
inline constexpr std::string_view kDiagEntryLinePattern = "\n{} bytes  {}";
}  // namespace appweave::ui::PageTexts
