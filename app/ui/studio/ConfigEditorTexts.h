// The configuration editor's element names, row labels and tooltips, shared by the editor panel
// and its document (UI/Studio/ConfigEditor.xml). The profile rows' names are those of
// ConfigProfileRows; the rows here are the editor's own values and toggles.
#pragma once

#include <string_view>

namespace appweave::ConfigEditorTexts {

// The part of the document the editor works in, and the elements it finds under it.
inline constexpr const char* kContainer = "cfg-container";
inline constexpr const char* kSelector = "cfg-selector";
inline constexpr const char* kEmptyNotice = "cfg-empty";
inline constexpr const char* kPrimaryGroup = "cfg-primary";
inline constexpr const char* kResetGroup = "cfg-reset-group";
inline constexpr const char* kResetButton = "cfg-reset";
inline constexpr const char* kOffsetGroup = "cfg-offset-group";
inline constexpr const char* kScaleGroup = "cfg-scale-group";
inline constexpr const char* kOptionAGroup = "cfg-option-a-group";
inline constexpr const char* kSelectedGroup = "cfg-selected";
inline constexpr const char* kPlainGroup = "cfg-plain";
inline constexpr const char* kOptionBToggleGroup = "cfg-option-b-toggle-group";
inline constexpr const char* kOptionCToggleGroup = "cfg-option-c-toggle-group";
inline constexpr const char* kExtraGroup = "cfg-extra";
inline constexpr const char* kOptionBValueGroup = "cfg-option-b-value-group";
inline constexpr const char* kOptionCValue1Group = "cfg-option-c-value1-group";
inline constexpr const char* kOptionCValue2Group = "cfg-option-c-value2-group";
inline constexpr const char* kTailGroup = "cfg-tail-group";
inline constexpr const char* kMeasureLabel = "cfg-measure";
inline constexpr const char* kSelectorOptionsGroup = "cfg-selector-options";
inline constexpr const char* kGraphFront = "cfg-graph-front";
inline constexpr const char* kGraphSide = "cfg-graph-side";

// The value rows and toggles (their names are also the names the usage events report).
inline constexpr const char* kOptionAValue = "cfg-option-a-value";
inline constexpr const char* kOptionAFlag = "cfg-option-a-flag";
inline constexpr const char* kOptionBFlag = "cfg-option-b-flag";
inline constexpr const char* kOptionBValue = "cfg-option-b-value";
inline constexpr const char* kOptionCFlag = "cfg-option-c-flag";
inline constexpr const char* kOptionCValue1 = "cfg-option-c-value1";
inline constexpr const char* kOptionCValue2 = "cfg-option-c-value2";
inline constexpr const char* kOffset = "cfg-offset";
inline constexpr const char* kScaleX = "cfg-scale-x";
inline constexpr const char* kScaleY = "cfg-scale-y";
inline constexpr const char* kLocalFlag = "cfg-local-flag";
inline constexpr const char* kSelectorOption1 = "cfg-selector-option1";
inline constexpr const char* kSelectorOption2 = "cfg-selector-option2";
inline constexpr const char* kRandomScale = "cfg-scale-random";
inline constexpr const char* kUnitScale = "cfg-scale-unit";

// Classes: every slider and toggle row's label; the option B and C switches' labels.
inline constexpr const char* kRowClass = "cfg-row-label";
inline constexpr const char* kEmphasisClass = "cfg-emphasis";

// The measure line of the scale rows (printf form): reference width and the character's, then
// the heights.
inline constexpr const char* kMeasureFormat = "Width %.2f / %.2f   Height %.2f / %.2f";

// Labels shared by several rows.
inline constexpr const char* kHeightLabel = "Height";
inline constexpr const char* kWidthLabel = "Width";
inline constexpr const char* kBackLabel = "Back";
inline constexpr const char* kFrontLabel = "Front";

// A row's label and tooltip.
struct RowText {
  std::string_view name;
  std::string_view label;
  std::string_view tooltip;
};

// The profile key rows share one tooltip per column (the name's column part).
inline constexpr RowText kKeyColumnTexts[] = {
    {"height", kHeightLabel, "Height of this level along the body"},
    {"width", kWidthLabel, "Half-width of this level seen from the front"},
    {"back", kBackLabel, "Depth of this level towards the back"},
    {"front", kFrontLabel, "Depth of this level towards the front"},
};

inline constexpr RowText kRowTexts[] = {
    {"cfg-end-height", kHeightLabel, "Height of the top level"},
    {"cfg-end-width", kWidthLabel, "Half-width of the top level"},
    {"cfg-end-depth", "Depth", "Half-depth of the top level, front and back"},
    {"cfg-cap-width", kWidthLabel, "Half-width of the head seen from the front"},
    {"cfg-cap-radius", kHeightLabel, "Vertical radius of the head"},
    {"cfg-cap-back", kBackLabel, "How far the head reaches back"},
    {"cfg-cap-front", kFrontLabel, "How far the head reaches forward"},
    {"cfg-cap-offset", "Offset", "How far the head's centre sits back"},
    {"cfg-cap-height", "Raise", "Height of the head's centre above the top level"},
    {"cfg-base-depth", "Depth", "How far the body reaches below its lowest level"},
    {"cfg-exponent", "Roundness", "From round (left) to boxy (right)"},
    {"cfg-tail", "Margin", "Room kept between the hands and the body"},
    {kOptionAValue, "Reach", "How far the chain stage reaches"},
    {kOptionBValue, "Stance width", "Width of the stance"},
    {kOptionCValue1, "Spring", "Strength of the spring stage"},
    {kOptionCValue2, "Damping", "Damping of the spring stage"},
    {kOffset, "Offset", "Moves the reference character"},
    {kScaleX, "Scale X", "Width of the reference character"},
    {kScaleY, "Scale Y", "Height of the reference character"},
    {kOptionAFlag, "", "Use the chain stage"},
    {kOptionBFlag, "", "Keep a stance"},
    {kOptionCFlag, "", "Use the spring stage"},
    {kLocalFlag, "", "Show the reference chains"},
    {kSelectorOption1, "", "Show the first reference"},
    {kSelectorOption2, "", "Show the second reference"},
};

// The texts of the row of that name (key rows by their column); empty when it has none.
constexpr RowText TextsOf(std::string_view name) {
  for (const RowText& t : kRowTexts) {
    if (t.name == name) return t;
  }
  for (const RowText& t : kKeyColumnTexts) {
    const std::string_view prefix = "cfg-key-";
    if (name.substr(0, prefix.size()) == prefix && name.substr(prefix.size()).substr(0, t.name.size()) == t.name &&
        name.substr(prefix.size() + t.name.size()).substr(0, 1) == "-") {
      return t;
    }
  }
  return {name, "", ""};
}

}  // namespace appweave::ConfigEditorTexts
