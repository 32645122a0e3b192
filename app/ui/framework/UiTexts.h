// The fixed texts of the UI framework: element names, style classes, custom style properties,
// document attributes, preference keys, payload keys, message and log texts, telemetry keys and
// the colour-placeholder tokens. The documents and sheets in documents/ use the same names (a test
// finds every queried name in them); the README's "UI framework" section lists what a document
// author or another program meets. Grouped by topic.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace appweave::ui::UiTexts {

// ---- Panels and binding: panel base and element utilities ----

// The once-flags every panel shares (preference keys).
inline constexpr std::string_view kOnceFlagKeyA = "appweave.ui.once.a";
inline constexpr std::string_view kOnceFlagKeyB = "appweave.ui.once.b";
inline constexpr std::string_view kOnceFlagKeyC = "appweave.ui.once.c";
inline constexpr std::string_view kOnceFlagKeyD = "appweave.ui.once.d";

// Colour placeholders: a text names a palette colour as kPlaceholderOpen + key + kPlaceholderClose
// ("<palette=accent>"); at run time it becomes kColorTagOpen + RRGGBBAA + kPlaceholderClose
// ("<color=#FF8000FF>"), the colour read from the custom property of the document's root.
inline constexpr std::string_view kPlaceholderOpen = "<palette=";
inline constexpr std::string_view kPlaceholderClose = ">";
inline constexpr std::string_view kColorTagOpen = "<color=#";
struct PlaceholderEntry {
  std::string_view Key;
  std::string_view Property;
};
inline constexpr std::array<PlaceholderEntry, 4> kPlaceholders{{
    {"accent", "--text-accent"},
    {"positive", "--text-positive"},
    {"warning", "--text-warning"},
    {"negative", "--text-negative"},
}};

// CycleNumberedClasses: "pulse-0", "pulse-1", "pulse-2".
inline constexpr std::string_view kNumberedClassPrefix = "pulse-";
// The class whose elements keep the keyboard focus to themselves (FocusInClass).
inline constexpr std::string_view kFocusScopeClass = "focus-scope";
// Where OnClick keeps an element's one click action (an element property).
inline constexpr std::string_view kClickActionProperty = "appweave.ui.click-action";

// RemoveItems' messages.
inline constexpr std::string_view kNothingSelected = "Nothing selected";
// "<count> <type name>s removed" (count first, type name second).
inline constexpr std::string_view kRemovedCountSuffix = "s removed";
inline constexpr std::string_view kRemovedOneSuffix = " removed";

// ---- Panels and binding: slider rows ----

inline constexpr std::string_view kSliderRowDocument = "UI/Framework/SliderRow.xml";
inline constexpr std::string_view kPaletteSheet = "UI/Framework/Palette.sheet";
// The controls' own sheets (FrameworkSheets) and the keys of the controls built in code.
inline constexpr std::string_view kButtonsSheet = "UI/Framework/Buttons.sheet";
inline constexpr std::string_view kFieldsSheet = "UI/Framework/Fields.sheet";
inline constexpr std::string_view kSlidersSheet = "UI/Framework/Sliders.sheet";
inline constexpr std::string_view kTogglesSheet = "UI/Framework/Toggles.sheet";
inline constexpr std::string_view kChoiceButtonsSheet = "UI/Framework/ChoiceButtons.sheet";
inline constexpr std::string_view kRowListSheet = "UI/Framework/RowList.sheet";
inline constexpr std::string_view kRowListControl = "RowList";
inline constexpr std::string_view kChoiceButtonControl = "ChoiceButton";
// The popup layer's and the dialog's looks, attached by their services to the layer and the
// dialog element under these control keys.
inline constexpr std::string_view kPopupsSheet = "UI/Framework/Popups.sheet";
inline constexpr std::string_view kPopupControl = "Popup";
inline constexpr std::string_view kDialogsSheet = "UI/Framework/Dialogs.sheet";
inline constexpr std::string_view kDialogControl = "Dialog";
// The page frame's side tabs, attached by the frame to its tab strip.
inline constexpr std::string_view kTabsSheet = "UI/Framework/Tabs.sheet";
inline constexpr std::string_view kTabStripControl = "TabStrip";
inline constexpr std::string_view kChoiceButtonClass = "choice-button";
inline constexpr std::string_view kChoiceButtonMarkClass = "choice-button__mark";
inline constexpr std::string_view kSliderRowSlider = "slider-row-slider";
inline constexpr std::string_view kSliderRowField = "slider-row-field";
// The row's own label; a row without one shows its text as the number field's label.
inline constexpr std::string_view kSliderRowLabel = "slider-row-label";
// The fill mark lies on the slider's track (the slider's drag container).
inline constexpr std::string_view kSliderFill = "slider-row-fill";
inline constexpr std::string_view kSliderFillHostClass = "slider-fill-host";
// Where a slider row keeps its one pair of focus handlers (an element property).
inline constexpr std::string_view kSliderFocusProperty = "appweave.ui.slider-focus";

// ---- Popups and pointer geometry ----

// A wheel movement counts when its squared length reaches this (the single-precision 1e-10).
inline constexpr float kWheelEpsilonSquared = 1e-10f;

// ---- Links and fades ----

inline constexpr std::string_view kLinkHoverClass = "link--hover";
inline constexpr std::string_view kLinkNoHostError = "Link: no web client to resolve link ";
inline constexpr std::string_view kLinkUnresolvedError = "Link: the web service did not resolve link ";
inline constexpr std::string_view kLinkRefusedError = "Link: refused to open an address that is not http or https, for link ";
inline constexpr float kFadeSeconds = 0.25f;

// ---- Messages ----

inline constexpr std::string_view kMessageAreaDocument = "UI/Framework/MessageArea.xml";

inline constexpr std::string_view kMessageArea = "message-area";
// The class the message queue gives the area's container when the page placed it in its flow.
inline constexpr std::string_view kMessageAreaHostClass = "message-area-host";
inline constexpr std::string_view kMessageListPanel = "message-list";
inline constexpr std::string_view kMessageListScroll = "message-list-scroll";
inline constexpr std::string_view kMessagePopup = "message-popup";
inline constexpr std::string_view kMessagePopupButton = "message-popup-button";
inline constexpr std::string_view kMessageHistoryButton = "message-history-button";
inline constexpr std::string_view kMessageLabel = "message-label";
inline constexpr std::string_view kMessageListClose = "message-list-close";
inline constexpr std::string_view kMessageIcon = "message-icon";
inline constexpr std::string_view kMessageRowClass = "message-row";
inline constexpr std::string_view kMessageIconClass = "message-row__icon";
inline constexpr std::string_view kMessageLabelClass = "message-row__label";
inline constexpr std::string_view kMessageActiveClass = "message-popup--active";
// One class per kind, in kind order (Plain, Success, Warning, Error).
inline constexpr std::array<std::string_view, 4> kMessageKindClasses{
    "message--plain", "message--success", "message--warning", "message--error"};
inline constexpr int kMessageRowsShown = 4;
// A message's text is set this many percent of its label's font size.
inline constexpr int kMessageTextSizePercent = 120;
inline constexpr long long kMessageActiveMilliseconds = 2500;
// Entries kept waiting for a view (the oldest is dropped and counted beyond this).
inline constexpr std::size_t kMessagePendingLimit = 512;
// Distinct messages kept in the shared history (its oldest go beyond this).
inline constexpr std::size_t kMessageHistoryLimit = 256;

// ---- Pages ----

inline constexpr std::string_view kPageSectionsDocument = "UI/Framework/PageSections.xml";
// The page frame element and the parts of it a page reaches, by type and element name.
inline constexpr std::string_view kPageFrameType = "CustomFieldElement";
// The element of the panel's tree whose user data is the page message presenter.
inline constexpr std::string_view kPresenterHost = "page-message-presenter";
// The footer's busy indicator; its turning part carries the same text as a class.
inline constexpr std::string_view kBusyIndicator = "busy-indicator";
inline constexpr std::string_view kProgressContainer = "page-progress";
inline constexpr std::string_view kPageLayoutClass = "page-layout-overlay";
inline constexpr std::string_view kContentMessageClass = "page-content--message";
inline constexpr std::string_view kPageFlowLogText = "Page flow watches the footer items";
inline constexpr long long kIndicatorSpinMilliseconds = 33;
inline constexpr float kProgressHoldSeconds = 0.5f;

// ---- User menu ----

inline constexpr std::string_view kUserMenuDocument = "UI/Framework/UserMenu.xml";
// The page header's settings and account buttons with the user menu below them.
inline constexpr std::string_view kPageHeaderMenuDocument = "UI/Framework/PageHeaderMenu.xml";
inline constexpr std::string_view kUserMenu = "user-menu";
inline constexpr std::string_view kUserMenuClass = "user-menu";
inline constexpr std::string_view kUserMenuMainPage = "user-menu-account";
inline constexpr std::string_view kUserMenuSettingsPage = "user-menu-settings";
// The page header's two buttons under which the pages open.
inline constexpr std::string_view kUserMenuMainAnchor = "header-account-button";
inline constexpr std::string_view kUserMenuSettingsAnchor = "header-settings-button";
inline constexpr std::string_view kAccountBox = "account-box";
inline constexpr std::string_view kAccountSignedInClass = "account-box--signed-in";
inline constexpr std::string_view kAccountBadge = "account-badge";
inline constexpr std::string_view kAccountSignedOut = "account-signed-out";
inline constexpr std::string_view kAccountName = "account-name";
inline constexpr std::string_view kAccountButton = "account-button";
inline constexpr std::string_view kServicePageButton = "service-page-button";
inline constexpr std::string_view kVersionLabel = "version-label";
inline constexpr std::string_view kServiceLine = "service-line";
inline constexpr std::string_view kServiceLabel = "service-label";
inline constexpr std::string_view kScaleRow = "scale-row";
inline constexpr std::string_view kScalePlus = "scale-plus";
inline constexpr std::string_view kScaleMinus = "scale-minus";
inline constexpr std::string_view kScalePercent = "scale-percent";
inline constexpr std::string_view kScaleFlashClass = "scale-percent--flash";
inline constexpr long long kScaleFlashMilliseconds = 350;
inline constexpr float kScaleStep = 0.1f;
// The six UI-scale presets of the percentage drop-down, for PanelSettings::SetScale.
inline constexpr std::array<float, 6> kScalePresets{0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
// Which control changed the scale (kept by the scale setting).
inline constexpr std::string_view kScaleSourceStep = "user_menu_step";
inline constexpr std::string_view kScaleSourcePreset = "user_menu_preset";
inline constexpr std::string_view kSignInText = "Sign in";
inline constexpr std::string_view kSignOutText = "Sign out";
inline constexpr std::string_view kCancelText = "Cancel";
inline constexpr std::string_view kSignedOutText = "Not signed in";
inline constexpr std::string_view kSignOutTitle = "Sign out of your account?";
inline constexpr std::string_view kSignInTitle = "Sign in to your account?";
// Usage events: (7, 17) after the account dialog, (2, 0) the service page opened.
inline constexpr std::string_view kEventKeyPage = "page";
inline constexpr std::string_view kEventKeyAction = "action";
inline constexpr std::string_view kEventKeyConfirmed = "confirmed";
inline constexpr std::string_view kUserMenuEventPage = "user_menu";
inline constexpr std::string_view kActionSignOut = "sign_out";
inline constexpr std::string_view kActionSignIn = "sign_in";
inline constexpr std::string_view kServicePageSetting = "service_page";
// The local service's page: http://<host>:8000/ (the host's own port when it names one).
inline constexpr std::string_view kServicePagePrefix = "http://";
inline constexpr std::string_view kServicePagePort = ":8000";
inline constexpr std::string_view kServicePageSuffix = "/";
inline constexpr std::string_view kServiceHostRefused = "User menu: the stored service host is not a host name or address: ";
inline constexpr std::string_view kNoMenuOpener = "User menu: no drop-down opener is set for the scale presets";
inline constexpr std::string_view kNoAccountClient = "User menu: no web client to sign in or out with";

// ---- Inline edit overlay ----

inline constexpr std::string_view kEditOverlayDocument = "UI/Framework/EditOverlay.xml";
inline constexpr std::string_view kEditOverlay = "edit-overlay";
inline constexpr std::string_view kEditOverlaySlideClass = "edit-overlay__slide";

// ---- Overlay switch: one on/off pair over AppState.OverlaysHidden ----

inline constexpr std::string_view kOverlaySwitchDocument = "UI/Framework/OverlaySwitch.xml";
// The on face shows while the overlays show (a press hides them); the off face while they are hidden.
inline constexpr std::string_view kOverlaysOnButton = "overlays-on";
inline constexpr std::string_view kOverlaysOffButton = "overlays-off";

// ---- On/off button bar ----

inline constexpr std::string_view kOnOffBarDocument = "UI/Framework/OnOffBar.xml";
inline constexpr std::string_view kOnOffBar = "on-off-bar";
// Each pair: the on face (shown while the option is on), the off face, the event text.
struct OnOffPairNames {
  std::string_view OnFace;
  std::string_view OffFace;
  std::string_view EventText;
};
inline constexpr std::array<OnOffPairNames, 5> kOnOffPairs{{
    {"contact-markers-on", "contact-markers-off", "contact_markers"},
    {"overlay-targets-on", "overlay-targets-off", "overlay_targets"},
    {"mirror-pose-on", "mirror-pose-off", "mirror_pose"},
    {"lock-root-on", "lock-root-off", "lock_root"},
    {"option-e-on", "option-e-off", "option_e"},
}};
inline constexpr std::string_view kHiddenPairOn = "spare-on";
inline constexpr std::string_view kHiddenPairOff = "spare-off";
inline constexpr std::string_view kTwoStateStop = "playback-stop";
inline constexpr std::string_view kTwoStateStart = "playback-start";
inline constexpr std::string_view kBarExtraButton = "bar-extra";
inline constexpr std::string_view kStartHintTitle = "Playing the take";
inline constexpr std::string_view kStartHintBody = "Press stop to go back to the live view.";
inline constexpr int kStartHintKind = 10;
inline constexpr float kStartHintDelaySeconds = 0.1f;
inline constexpr int kOptionEventCategory = 4;
inline constexpr int kOptionEventKind = 1;

// ---- Usage-event keys shared by every screen ----

inline constexpr std::string_view kEventKeySetting = "setting";
inline constexpr std::string_view kEventKeyPrevious = "previous";
inline constexpr std::string_view kEventKeyValue = "value";
inline constexpr std::string_view kEventKeyTrigger = "trigger";


// ---- row lists ----
inline constexpr std::string_view kRowClass = "row-list__row";
inline constexpr std::string_view kRowBackdropName = "RowBackdrop";
inline constexpr std::string_view kRowIndentName = "RowIndent";
inline constexpr std::string_view kRowExpanderName = "RowExpander";
// The guide-line overlay over the rows (the layout checks know it by this name).
inline constexpr std::string_view kRowGuideLinesName = "RowGuideLines";
inline constexpr std::string_view kRowLabelClass = "row-list__label";
// The backdrop of a row and the guide-line overlay share it (both fill their parent).
inline constexpr std::string_view kRowOverlayClass = "row-list__overlay";
inline constexpr std::string_view kRowSelectedClass = "row-list__row--selected";
inline constexpr std::string_view kRowHoverClass = "row-list__row--hover";
inline constexpr std::string_view kRowMarkAClass = "row-list__row--mark-a";
inline constexpr std::string_view kRowMarkBClass = "row-list__row--mark-b";
inline constexpr std::string_view kRowMatchClass = "row-list__row--match";
// A row element's name: prefix, row index, separator, label ("Row12:Hips").
inline constexpr std::string_view kRowNamePrefix = "Row";
inline constexpr std::string_view kRowNameSeparator = ":";
// Side columns beside a row list's scroll view.
inline constexpr std::string_view kRowColumnsHostName = "RowColumns";
inline constexpr std::string_view kRowColumnsHostClass = "row-list__columns";
inline constexpr std::array<std::string_view, 2> kRowSideColumnNames = {"RowColumnLeft", "RowColumnRight"};
inline constexpr std::string_view kRowColumnClass = "row-list__column";
inline constexpr std::string_view kRowColumnInnerName = "RowColumnInner";
inline constexpr std::string_view kRowColumnInnerClass = "row-list__column-inner";
// A cell's name: prefix and row index ("RowCell12").
inline constexpr std::string_view kRowCellNamePrefix = "RowCell";
inline constexpr std::string_view kRowCellClass = "row-list__cell";
inline constexpr std::string_view kRowScrollerClass = "row-list__scroller";

// ---- context menus and choice buttons ----
// Where a choice button's format takes the chosen label.
inline constexpr std::string_view kChoiceFormatPlaceholder = "{0}";
inline constexpr std::string_view kMenuHostMissing = "context menus need a page frame in the panel's document";
inline constexpr std::string_view kMenuDocumentMissing = "context menus need a UI document on the panel's object";

// ---- list view binding ----
// The row template's parts: the row, its toggle, and the element styled by the record's flag.
inline constexpr std::string_view kListRowTemplatePath = "UI/Framework/ListRow.xml";
inline constexpr std::string_view kListRowName = "ListRow";
inline constexpr std::string_view kListRowToggleName = "ListRowToggle";
inline constexpr std::string_view kListRowFlagTargetClass = "list-row__flag";
inline constexpr std::string_view kListRowFlagOnClass = "list-row__flag--on";
// The two built-in entries of a row's context menu.
inline constexpr std::string_view kListMenuEdit = "Rename";
inline constexpr std::string_view kListMenuSelectionCommand = "Delete selected";

// ---- page frame ----
// Document attributes: the template document (a path in the resources folder), whether the
// panes resize, and a slot's key.
inline constexpr std::string_view kFrameTemplateAttribute = "template";
inline constexpr std::string_view kFrameResizableAttribute = "resizable";
inline constexpr std::string_view kFrameSlotAttribute = "slot";
inline constexpr std::string_view kFrameClass = "page-frame";
inline constexpr std::string_view kFrameTemplateClass = "page-frame__template";
// The template's parts are found by these element names; MainArea is a slot target only.
inline constexpr std::string_view kPartFrameBody = "FrameBody";
inline constexpr std::string_view kPartFrameExtra = "FrameExtra";
inline constexpr std::string_view kPartMainArea = "MainArea";
inline constexpr std::string_view kPartContentColumn = "ContentColumn";
inline constexpr std::string_view kPartTopBar = "TopBar";
inline constexpr std::string_view kPartContentRow = "ContentRow";
inline constexpr std::string_view kPartTabStrip = "TabStrip";
inline constexpr std::string_view kPartPaneArea = "PaneArea";
inline constexpr std::string_view kPartLeftPane = "LeftPane";
inline constexpr std::string_view kPartRightPane = "RightPane";
inline constexpr std::string_view kPartCenterColumn = "CenterColumn";
inline constexpr std::string_view kPartCenterView = "CenterView";
inline constexpr std::string_view kPartBottomPane = "BottomPane";
inline constexpr std::string_view kPartLeftPaneHandle = "LeftPaneHandle";
inline constexpr std::string_view kPartRightPaneHandle = "RightPaneHandle";
inline constexpr std::string_view kPartBottomPaneHandle = "BottomPaneHandle";
inline constexpr std::string_view kPartBodySlot = "BodySlot";
inline constexpr std::string_view kPartBodyGroup = "BodyGroup";
inline constexpr std::string_view kPartBodyGroupSlot = "BodyGroupSlot";
inline constexpr std::string_view kPartBodyExtra = "BodyExtra";
// Slot keys of their own for the pane area and the main area (the other slots use part names).
inline constexpr std::string_view kSlotKeyPaneArea = "Panes";
inline constexpr std::string_view kSlotKeyMainArea = "Main";
inline constexpr std::string_view kFrameKeySeparator = ", ";
// Logged errors: missing part, unknown slot key, attached without a template, missing tab.
inline constexpr std::string_view kFramePartMissingPrefix = "Page frame: no part \"";
inline constexpr std::string_view kFramePartMissingUnder = "\" under \"";
inline constexpr std::string_view kFramePartMissingTemplate = "\" in template \"";
inline constexpr std::string_view kFramePartMissingSuffix = "\"";
inline constexpr std::string_view kFrameSlotUnknownPrefix = "Page frame: slot key \"";
inline constexpr std::string_view kFrameSlotUnknownKeys = "\" names no part; the keys are: ";
inline constexpr std::string_view kFrameSlotUnknownSuffix = ".";
inline constexpr std::string_view kFrameNoTemplate = "Page frame: attached to a panel without a template";

// ---- page frame panes ----
inline constexpr std::string_view kPaneCollapsedClass = "page-frame__pane--collapsed";
inline constexpr std::string_view kPaneHotClass = "page-frame__hot";

// ---- page frame tabs ----
// A tab's two looks are named after its FrameTab member: "ConnectSelected", "ConnectTab".
inline constexpr std::string_view kTabSelectedSuffix = "Selected";
inline constexpr std::string_view kTabUnselectedSuffix = "Tab";
inline constexpr std::string_view kTabMarkerName = "TabMarker";
inline constexpr std::string_view kTabMarkerFirstClass = "page-frame__marker--first";
inline constexpr std::string_view kTabMarkerSecondClass = "page-frame__marker--second";
// Tab 1's marker while tab 1 is not available; also the payload key of the click's flag.
inline constexpr std::string_view kTabUnavailableClass = "locked";
inline constexpr std::string_view kTabBlinkClass = "page-frame__tab--blink";
inline constexpr std::string_view kTab3DisplayName = "Characters";
// The unavailable studio tab names the first set-up step still to do (connect, stream, area).
inline constexpr std::string_view kTabUnavailableWarning = "Connect to the tracking service to open the studio.";
inline constexpr std::string_view kTabUnavailableStreamWarning = "Check the stream to open the studio.";
inline constexpr std::string_view kTabUnavailableAreaWarning = "Apply the capture area to open the studio.";
inline constexpr std::string_view kTabMissingPrefix = "Page frame: tab \"";
inline constexpr std::string_view kTabMissingText = "\" needs two elements named after it (\"";
inline constexpr std::string_view kTabMissingSuffix = "Selected\" and \"...Tab\")";
// The tab click's usage event (category 2, kind 1): what was clicked, the tab shown, the tab
// clicked and whether it was locked.
inline constexpr std::string_view kTabEventTriggerKey = "trigger";
inline constexpr std::string_view kTabEventTriggerText = "tab_strip";
inline constexpr std::string_view kTabEventCurrentKey = "previous";
inline constexpr std::string_view kTabEventTargetKey = "tab";

// ---- orientation gizmo ----
// The axis views in the order of the gizmo's table (the view looks along +X, -X, -Y, +Z, -Z),
// the name of any other view, and the two projections.
inline constexpr std::array<std::string_view, 5> kGizmoViewNames = {"PlusX", "MinusX", "Top", "PlusZ", "MinusZ"};
inline constexpr std::string_view kGizmoFreeViewName = "Free";
inline constexpr std::string_view kGizmoOrthographicName = "Orthographic";
inline constexpr std::string_view kGizmoPerspectiveName = "Perspective";
// Usage events (category 23, kind 1) of a view or projection change: what changed, before, after
// (the keys the view's on/off option reports use too).
inline constexpr std::string_view kReportSettingKey = "setting";
inline constexpr std::string_view kReportPreviousKey = "previous";
inline constexpr std::string_view kReportValueKey = "value";
inline constexpr std::string_view kGizmoViewEventText = "gizmo_view";
inline constexpr std::string_view kGizmoProjectionEventText = "gizmo_projection";

// ---- gradient strip (busy indicator) ----
inline constexpr std::string_view kStripClass = "gradient-strip";
inline constexpr std::string_view kStripFieldClass = "gradient-strip-field";
inline constexpr std::string_view kStripCaptionClass = "gradient-strip-field__caption";
inline constexpr std::string_view kStripCaptionText = "Working\u2026";
// Document attribute of both elements: animate from the start.
inline constexpr std::string_view kStripAnimatingAttribute = "animating";
// The five palette colours (custom style properties).
inline constexpr std::array<std::string_view, 5> kStripColorProperties = {
    "--strip-color-0", "--strip-color-1", "--strip-color-2", "--strip-color-3", "--strip-color-4"};

// ---- gradient fills ----
inline constexpr std::string_view kGradientMeshClass = "gradient-mesh";
inline constexpr std::string_view kGradientRangeClass = "gradient-range";
inline constexpr std::string_view kGradientRangeCaptionClass = "gradient-range__caption";
inline constexpr std::string_view kGradientRangeCaptionText = "Go";
// The mesh's three colours at 0, 0.5 and 1 along the diagonal.
inline constexpr std::array<std::string_view, 3> kMeshColorProperties = {"--mesh-color-0", "--mesh-color-1",
                                                                          "--mesh-color-2"};
// The range button's three main colours, its highlight colour and the highlight's top opacity.
inline constexpr std::array<std::string_view, 3> kRangeColorProperties = {"--range-color-0", "--range-color-1",
                                                                           "--range-color-2"};
inline constexpr std::string_view kRangeHighlightColorProperty = "--range-highlight-color";
inline constexpr std::string_view kRangeHighlightOpacityProperty = "--range-highlight-opacity";

// ---- progress pulse ----
inline constexpr std::string_view kPulseProgressAttribute = "progress";
inline constexpr std::string_view kPulseBusyAttribute = "busy";
// Full-progress start and end, empty, pulse and track colours, in that order.
inline constexpr std::array<std::string_view, 5> kPulseColorProperties = {
    "--pulse-full-start", "--pulse-full-end", "--pulse-empty", "--pulse-color", "--pulse-track"};

}  // namespace appweave::ui::UiTexts

namespace appweave {
// The framework code outside namespace ui names the same texts.
namespace UiTexts = ui::UiTexts;
}  // namespace appweave
