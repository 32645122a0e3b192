// The main studio panel's text operations: element path names for usage events, the import
// report's text, dialog buttons and the import filter.
#include <gtest/gtest.h>

#include <memory>

#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/MainStudioTexts.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

// Checks text results against exact strings, so spacing and punctuation count. The path test
// builds a small tree with Child, which names a new element, adds it to its parent and returns it,
// and then asks for names from different depths. The report, button and filter tests need no tree.
std::shared_ptr<engine::VisualElement> Child(engine::VisualElement& parent, const char* name) {
  auto e = std::make_shared<engine::VisualElement>();
  e->SetName(name);
  parent.Add(e);
  return e;
}

TEST(MainStudioTextOpsTest, ElementPathNamesSkipInnerPartsAndLeadWithTheGroup) {
  auto root = std::make_shared<engine::VisualElement>();
  auto group = Child(*root, "options-legs");
  auto body = Child(*group, "options-body");
  auto row = Child(*body, "options-angle");
  auto slider = Child(*row, "slider-row-slider");
  auto unnamed = Child(*slider, "");
  // Climbing from the unnamed element, the slider and the body are passed over as inner parts. The
  // row gives the second half and the group the first, with dashes turned into underscores.
  EXPECT_EQ(MainStudioPanel::ElementPathName(*unnamed), "options_legs.options_angle");
  EXPECT_EQ(MainStudioPanel::ElementPathName(*body), "options_legs");  // up to the group, which has none above
  auto plain = Child(*root, "cfg-local-flag");
  EXPECT_EQ(MainStudioPanel::ElementPathName(*plain), "cfg_local_flag");
  // An element with neither name nor parent yields an empty string rather than failing.
  auto lone = std::make_shared<engine::VisualElement>();
  EXPECT_EQ(MainStudioPanel::ElementPathName(*lone), "");
}

TEST(MainStudioTextOpsTest, TheImportReportNamesTheFileAndTidiesEveryLine) {
  // The folder is dropped, each line gets a capital and a single full stop, blank lines vanish and
  // the rest are joined by spaces.
  EXPECT_EQ(MainStudioPanel::ImportReportText("/data/models/robot.fbx",
                                             std::string("the file is damaged...\n\nno skeleton was found.\n")),
            "Could not import robot.fbx: The file is damaged. No skeleton was found.");
  EXPECT_EQ(MainStudioPanel::ImportReportText("robot.fbx", std::nullopt),
            "Could not import robot.fbx: The loader gave no reason.");
  // Only a missing reason gets the stock sentence; an empty one counts as given and leaves the
  // lead-in with its trailing space.
  EXPECT_EQ(MainStudioPanel::ImportReportText("robot.fbx", std::string("")), "Could not import robot.fbx: ");
}

TEST(MainStudioTextOpsTest, DialogButtonsAndTheImportFilter) {
  const auto button = MainStudioPanel::MakeDialogButton("Reset", 2);
  EXPECT_EQ(button->Label, "Reset");
  EXPECT_EQ(button->Style, 2);
  EXPECT_FALSE(button->Pressed);
  ASSERT_EQ(MainStudioPanel::ImportFilters().size(), 1u);
  // Extensions are listed without a dot, and the comparison fixes their order too.
  EXPECT_EQ(MainStudioPanel::ImportFilters()[0].Extensions, (std::vector<std::string>{"fbx", "vrm", "tqpk"}));
  EXPECT_EQ(&MainStudioPanel::ImportFilters(), &MainStudioPanel::ImportFilters());  // built once
}

}  // namespace
}  // namespace appweave
