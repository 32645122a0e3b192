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
