// The UI framework's fixed texts in one place: element names, style classes, custom style
// properties, document attributes, payload keys, messages and log lines. Documents and style
// sheets under documents/ use the same names; a test finds every queried name in them. The
// README's "UI framework" section lists what a document author or another program meets.
#pragma once

#include <array>
#include <string_view>

namespace appweave::UiTexts {

// ---- row lists ----
inline constexpr std::string_view kRowClass = "row-list__row";
inline constexpr std::string_view kRowBackdropName = "RowBackdrop";
inline constexpr std::string_view kRowIndentName = "RowIndent";
inline constexpr std::string_view kRowExpanderName = "RowExpander";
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
inline constexpr std::string_view kTabUnavailableWarning = "Connect to the tracking service to open the studio.";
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

}  // namespace appweave::UiTexts
