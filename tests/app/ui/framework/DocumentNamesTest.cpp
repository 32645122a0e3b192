// Every name and class the framework's code looks for or sets is found in the documents and
// style sheets it ships: a renamed element or class fails here, not on a user's screen.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/framework/FrameTab.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/Resources.h"

namespace appweave {
namespace {

// Returns the sheet's raw text, unparsed. A file that cannot be opened raises no error here but
// gives an empty string, so callers have to treat empty as a failure.
std::string SheetText(std::string_view file) {
  std::ifstream in(engine::Resources::Folder() / "UI" / "Framework" / std::string(file));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Searches the whole tree below root for each name and carries on after a miss, so one run lists
// all missing names. The last argument only labels the failure message.
void ExpectNames(engine::VisualElement& root, const std::vector<std::string>& names, std::string_view document) {
  for (const std::string& name : names) EXPECT_NE(root.Q(name), nullptr) << name << " in " << document;
}

void ExpectClasses(std::string_view sheet, const std::vector<std::string_view>& classes) {
  const std::string text = SheetText(sheet);
  // Tells an unreadable sheet apart from a missing class. ASSERT leaves only this helper, so the
  // calling test still goes on to its next sheet.
  ASSERT_FALSE(text.empty()) << sheet;
  for (std::string_view c : classes) {
    // The leading dot looks for the name as a class selector, not as a bare word elsewhere in the
    // text.
    EXPECT_NE(text.find("." + std::string(c)), std::string::npos) << c << " in " << sheet;
  }
}

TEST(DocumentNamesTest, PageFrameTemplateHoldsEveryPartAndTab) {
  RegisterFrameworkElements();
  const auto frame = LoadUiDocument("UI/Framework/PageFrame.xml")->Instantiate();
  // Holds owned strings, because the tab names below are joined at run time and views of those
  // temporaries would dangle.
  std::vector<std::string> names;
  for (std::string_view part :
       {UiTexts::kPartFrameBody, UiTexts::kPartFrameExtra, UiTexts::kPartMainArea, UiTexts::kPartContentColumn,
        UiTexts::kPartTopBar, UiTexts::kPartContentRow, UiTexts::kPartTabStrip, UiTexts::kPartPaneArea,
        UiTexts::kPartLeftPane, UiTexts::kPartRightPane, UiTexts::kPartCenterColumn, UiTexts::kPartCenterView,
        UiTexts::kPartBottomPane, UiTexts::kPartLeftPaneHandle, UiTexts::kPartRightPaneHandle,
        UiTexts::kPartBottomPaneHandle, UiTexts::kPartBodySlot, UiTexts::kPartBodyGroup, UiTexts::kPartBodyGroupSlot,
        UiTexts::kPartBodyExtra, UiTexts::kTabMarkerName}) {
    names.emplace_back(part);
  }
  // Each tab needs two elements, one for each of its states. Taking the names from kFrameTabNames
  // means that a tab added there is checked here without a change to this test.
  for (std::string_view tab : kFrameTabNames) {
    names.push_back(std::string(tab) + std::string(UiTexts::kTabSelectedSuffix));
    names.push_back(std::string(tab) + std::string(UiTexts::kTabUnselectedSuffix));
  }
  ExpectNames(*frame, names, "PageFrame.xml");
  ExpectClasses("PageFrame.sheet", {UiTexts::kFrameTemplateClass, UiTexts::kPaneCollapsedClass, UiTexts::kPaneHotClass});
  // The tabs' classes live in the tabs' own sheet, which the frame attaches to its strip.
  ExpectClasses("Tabs.sheet", {UiTexts::kTabMarkerFirstClass, UiTexts::kTabMarkerSecondClass,
                               UiTexts::kTabUnavailableClass, UiTexts::kTabBlinkClass});
}

TEST(DocumentNamesTest, ListRowAndTheSheetsOfRowsAndIndicators) {
  // The path comes from the constant and not from a literal, so the constant itself is tested too.
  const auto row = LoadUiDocument(std::string(UiTexts::kListRowTemplatePath))->Instantiate();
  ExpectNames(*row, {std::string(UiTexts::kListRowName), std::string(UiTexts::kListRowToggleName)}, "ListRow.xml");
  // An empty name leaves the class as the only condition. The class is checked on both sides: an
  // element of the row must carry it, and the sheet below must mention it.
  EXPECT_NE(row->Q({}, UiTexts::kListRowFlagTargetClass), nullptr);
  ExpectClasses("ListRow.sheet", {UiTexts::kListRowFlagTargetClass, UiTexts::kListRowFlagOnClass});
  // From here on only the sheets are checked; no document is loaded for these classes.
  ExpectClasses("RowList.sheet",
                {UiTexts::kRowClass, UiTexts::kRowOverlayClass, UiTexts::kRowSelectedClass, UiTexts::kRowHoverClass,
                 UiTexts::kRowMarkAClass, UiTexts::kRowMarkBClass, UiTexts::kRowMatchClass, UiTexts::kRowLabelClass,
                 UiTexts::kRowColumnsHostClass, UiTexts::kRowColumnClass, UiTexts::kRowColumnInnerClass,
                 UiTexts::kRowCellClass});
  ExpectClasses("ChoiceButtons.sheet", {UiTexts::kChoiceButtonClass, UiTexts::kChoiceButtonMarkClass});
  ExpectClasses("Indicators.sheet",
                {UiTexts::kStripClass, UiTexts::kStripFieldClass, UiTexts::kStripCaptionClass, UiTexts::kGradientMeshClass,
                 UiTexts::kGradientRangeClass, UiTexts::kGradientRangeCaptionClass});
  const std::string indicators = SheetText("Indicators.sheet");
  // Views are enough here, since they refer to the constants and no name is put together at run
  // time. The lists are merged so that a single loop checks them all.
  std::vector<std::string_view> properties(UiTexts::kStripColorProperties.begin(), UiTexts::kStripColorProperties.end());
  properties.insert(properties.end(), UiTexts::kMeshColorProperties.begin(), UiTexts::kMeshColorProperties.end());
  properties.insert(properties.end(), UiTexts::kRangeColorProperties.begin(), UiTexts::kRangeColorProperties.end());
  properties.insert(properties.end(), UiTexts::kPulseColorProperties.begin(), UiTexts::kPulseColorProperties.end());
  properties.push_back(UiTexts::kRangeHighlightColorProperty);
  properties.push_back(UiTexts::kRangeHighlightOpacityProperty);
  // The colon asks for a declaration: a name that the sheet merely reads, as in var(name), is
  // followed by a bracket and does not match. Were the sheet unreadable, each property would fail
  // here.
  for (std::string_view p : properties) EXPECT_NE(indicators.find(std::string(p) + ":"), std::string::npos) << p;
}

TEST(DocumentNamesTest, StudioControlDocumentsHoldWhatTheControlsQuery) {
  namespace T = ui::StudioControlTexts;
  const auto bar = LoadUiDocument("UI/Framework/PlaybackBar.xml")->Instantiate();
  ExpectNames(*bar,
              {std::string(T::kPlaybackBar), std::string(T::kPauseButton), std::string(T::kPlayButton),
               std::string(T::kPositionSlider)},
              "PlaybackBar.xml");
  const auto options = LoadUiDocument("UI/Framework/SkeletonOptions.xml")->Instantiate();
  // The groups use the same names for their children, so each search starts at the group's own
  // element. From the document's root, one group's slider could hide that another group has none.
  for (std::string_view group : {T::kOptionsGroupA, T::kOptionsGroupB, T::kOptionsGroupC}) {
    engine::VisualElement* element = options->Q(group);
    // Has to stop the test, because the element is dereferenced further down.
    ASSERT_NE(element, nullptr) << group;
    std::vector<std::string> names{std::string(T::kOptionsPlaceholder), std::string(T::kOptionsBody),
                                   std::string(T::kOptionsMainSlider)};
    // Only group C has these six further controls on top of the three names that each group needs.
    if (group == T::kOptionsGroupC) {
      for (std::string_view n : {T::kOptionsHandUp, T::kOptionsHandForward, T::kOptionsFingerJoints,
                                 T::kOptionsThumbAngle, T::kOptionsThumbWeight, T::kOptionsThumbTwist}) {
        names.emplace_back(n);
      }
    }
    // The group's name is passed as the label, so a failure says which of the three groups lacks
    // the element.
    ExpectNames(*element, names, group);
  }
  ExpectClasses("StudioControls.sheet", {T::kOptionsTooltipClass, T::kRangeGraphCanvasClass, T::kRangeGraphLabelClass,
                                         T::kRangeGraphModeLabelClass});
}

}  // namespace
}  // namespace appweave
