// A step change on the studio's elements: the step's panel, heading and name, the clip area or the
// object list, the siblings' order, the step-4 parts and arm hints, the tabs' classes and
// captions, and the clip transport back at its start.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioStepTexts.h"
#include "app/ui/studio/seams/FakeStudioWidgets.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave {
namespace {

namespace T = StudioStepTexts;
using ui::UiPanelBase;

// The parent shares ownership of the new element, and children keep the order in which they are
// made, which the sibling and tab checks rely on.
std::shared_ptr<engine::VisualElement> Make(engine::VisualElement& parent, const char* name = "") {
  auto e = std::make_shared<engine::VisualElement>();
  e->SetName(name);
  parent.Add(e);
  return e;
}

// Fixture that wires a controller to a small element tree, one element per part a step can show or
// hide, so that SetMode can be checked by reading the elements back. The step views hold raw
// pointers; the fixture's shared pointers keep the elements alive.
class StudioStepViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    widgets.Connect(controller);
    controller.configEditor = &editor;
    controller.stepNames = {"Body", "Limbs", "Shape", "Hands", "Check"};
    // Indexed by step: steps 2 and 4 have clips 1 and 2, and 0 marks a step without a clip, which
    // shows the object list instead.
    controller.stepClips = {0, 0, 1, 0, 2};
    controller.isClipAvailable = [](std::int32_t) { return true; };
    // The counts differ by type so that the two arm hints can be told apart: type 4 has two joints
    // and gets its hint, while a single joint is too few.
    controller.jointEntryCount = [](std::int32_t type) { return type == 4 ? std::size_t{2} : std::size_t{1}; };
    controller.prepareStep = [this](std::int32_t step, std::int32_t clip) { prepared.emplace_back(step, clip); };
    StudioController::StepViews& v = controller.stepViews;
    // The panels and tabs are filled in step order, because both are found by the step's index.
    // The label carries the name by which Caption() looks it up.
    for (int i = 0; i < 5; ++i) {
      panels.push_back(Make(*page));
      v.panels.push_back(panels.back().get());
      auto tab = Make(*tabs);
      auto label = std::make_shared<engine::Label>();
      label->SetName(T::kTabLabel);
      tab->Add(label);
    }
    v.tabContainer = tabs.get();
    v.heading = heading.get();
    v.headings = {"Map the body", "Map the limbs", "Shape the body", "Map the hands", "Check"};
    v.stepText = stepText.get();
    v.objectListContainer = objectList.get();
    v.clipArea = clipArea.get();
    v.siblingSecond = second.get();
    v.siblingFirst = first.get();
    v.laterSteps = later.get();
    v.hiddenInStep4 = notCheck.get();
    v.step4Only = checkOnly.get();
    v.clipHint = clipHint.get();
    v.pairHints = pairHints.get();
    page->Add(heading);
    page->Add(stepText);
    // The tree is kept in a member so that the elements the bar is bound to live as long as the
    // bar.
    barTree = engine::VisualTreeAsset::Load("UI/Framework/PlaybackBar.xml")->Instantiate();
    bar.Bind(*barTree);
    controller.playbackBar = &bar;
  }
  bool Shown(const std::shared_ptr<engine::VisualElement>& e) { return UiPanelBase::IsShown(*e); }
  const std::string& Caption(int tab) {
    return tabs->ElementAt(tab)->Q<engine::TextElement>(T::kTabLabel)->text();
  }

  FakeStudioWidgets widgets{2, 2};
  ConfigEditorModel editor{ProfileCurveSet(), ProfileCurveSet(), ConfigOptionValues()};
  StudioController controller;
  std::vector<std::pair<std::int32_t, std::int32_t>> prepared;
  // The initialisers below add to elements declared earlier, so the order of these members
  // matters: a parent has to be declared before its children.
  std::shared_ptr<engine::VisualElement> page = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> tabs = Make(*page);
  std::vector<std::shared_ptr<engine::VisualElement>> panels;
  std::shared_ptr<engine::Label> heading = std::make_shared<engine::Label>();
  std::shared_ptr<engine::Label> stepText = std::make_shared<engine::Label>();
  std::shared_ptr<engine::VisualElement> objectList = Make(*page);
  std::shared_ptr<engine::VisualElement> clipArea = Make(*page);
  std::shared_ptr<engine::VisualElement> siblings = Make(*page);
  // Made before first, so second starts at index 0; a clip step swaps the two.
  std::shared_ptr<engine::VisualElement> second = Make(*siblings);
  std::shared_ptr<engine::VisualElement> first = Make(*siblings);
  std::shared_ptr<engine::VisualElement> later = Make(*page);
  std::shared_ptr<engine::VisualElement> notCheck = Make(*page);
  std::shared_ptr<engine::VisualElement> checkOnly = Make(*page);
  std::shared_ptr<engine::VisualElement> clipHint = Make(*page);
  std::shared_ptr<engine::VisualElement> pairHints = Make(*page);
  std::shared_ptr<engine::VisualElement> hintFirst = Make(*pairHints, T::kPairHintFirst);
  std::shared_ptr<engine::VisualElement> hintSecond = Make(*pairHints, T::kPairHintSecond);
  std::shared_ptr<engine::VisualElement> barTree;
  ui::PlaybackBar bar;
};

TEST_F(StudioStepViewsTest, TheTitleNamesTheStepsRecordListOrTheSetUp) {
  auto title = std::make_shared<engine::Label>();
  controller.stepViews.title = title.get();
  controller.firstListTitle = "Body joints";
  controller.secondListTitle = "Hand joints";
  // Steps 0 and 3 take the titles of the first and second record list; steps 1 and 4 fall back to
  // the set-up's general title.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "Body joints"}, {1, T::kStepTitle}, {3, "Hand joints"}, {4, T::kStepTitle}};
  for (const auto& [step, text] : cases) {
    controller.SetMode(step);
    EXPECT_EQ(title->text(), text) << step;
  }
}

TEST_F(StudioStepViewsTest, AClipStepShowsItsPanelAndClipAreaAndPutsTheTransportBack) {
  // The bar is set playing at 0.6 and the clip time at 12 so that a reset shows: after the step
  // change the bar must be paused at 0 and the clip time must be 0.
  bar.SetPlaying(true);
  bar.SetPosition(0.6f);
  controller.clipTime = 12.0f;
  controller.SetMode(2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(panels[static_cast<std::size_t>(i)]), i == 2) << i;
  EXPECT_EQ(heading->text(), "Shape the body");
  EXPECT_EQ(stepText->text(), "Shape");
  EXPECT_TRUE(Shown(clipArea));
  EXPECT_FALSE(Shown(objectList));
  EXPECT_TRUE(widgets.previewView.active);
  EXPECT_EQ(siblings->IndexOf(*first), 0);  // behind the second sibling
  EXPECT_TRUE(Shown(later));
  EXPECT_FALSE(Shown(checkOnly));
  EXPECT_FALSE(Shown(clipHint));
  EXPECT_FALSE(Shown(pairHints));
  // The clip comes from stepClips[2], which is 1.
  EXPECT_EQ(controller.clipEntry, 1);
  EXPECT_EQ(controller.clipTime, 0.0f);
  EXPECT_TRUE(bar.IsPaused());
  EXPECT_EQ(bar.Position(), 0.0f);
  // The step is prepared exactly once per change, with the step first and its clip second.
  EXPECT_EQ(prepared, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));

  // Step 1 has clip 0, so everything the clip step switched turns back: the object list returns,
  // the preview view goes inactive and second is at index 0 again.
  controller.SetMode(1);
  EXPECT_FALSE(Shown(clipArea));
  EXPECT_TRUE(Shown(objectList));
  EXPECT_FALSE(widgets.previewView.active);
  EXPECT_EQ(siblings->IndexOf(*second), 0);
  EXPECT_EQ(controller.clipEntry, 0);
}

TEST_F(StudioStepViewsTest, TheCheckStepShowsItsPartsAndTheHintOfAnArmWithJoints) {
  controller.SetMode(4);
  EXPECT_FALSE(Shown(notCheck));
  EXPECT_TRUE(Shown(checkOnly));
  EXPECT_TRUE(Shown(pairHints));
  EXPECT_TRUE(Shown(hintFirst));    // two joints
  EXPECT_FALSE(Shown(hintSecond));  // one
  // Going back to the first step hides the later-step parts, yet the progress reached stays at 4,
  // which the tab checks below depend on.
  controller.SetMode(0);
  EXPECT_FALSE(Shown(later));
  EXPECT_FALSE(Shown(pairHints));

  // The tabs: progress 4, step 0 current; passed steps done with their names only.
  EXPECT_TRUE(tabs->ElementAt(0)->ClassListContains(T::kTabSelectedClass));
  EXPECT_FALSE(tabs->ElementAt(0)->ClassListContains(T::kTabDoneClass));
  EXPECT_TRUE(tabs->ElementAt(3)->ClassListContains(T::kTabDoneClass));
  EXPECT_EQ(Caption(3), "Hands");
  // A tab that is not marked done has its number in front, index plus one. The current tab counts
  // as not done even when progress is beyond it.
  EXPECT_EQ(Caption(0), "1. Body");
  // With free navigation the same tab 3 goes from "Hands" to "4. Hands", and the parts reserved
  // for step 4 are shown on step 1 as well.
  controller.freeNavigation = true;
  controller.SetMode(1);
  EXPECT_TRUE(Shown(checkOnly));
  EXPECT_EQ(Caption(3), "4. Hands");
}

}  // namespace
}  // namespace appweave

namespace appweave {
namespace {

// The guides show in the shape step with the editor on the reference: the views stop answering
// the pointer and the main view turns orthographic once per change; leaving returns the views to
// their own objects.
TEST(StudioGuidesTest, TheViewsFollowTheGuideStateOncePerChange) {
  FakeStudioWidgets widgets{1, 1};
  ConfigEditorModel editor{ProfileCurveSet(), ProfileCurveSet(), ConfigOptionValues()};
  StudioController controller;
  widgets.Connect(controller);
  controller.configEditor = &editor;
  int defaults = 0;
  controller.showDefaultObjects = [&defaults] { ++defaults; };
  // The mode is set directly instead of through SetMode, so no step change runs and the guide
  // state moves only when SetGuidesShown is called.
  controller.mode = 2;
  EXPECT_FALSE(controller.AreGuidesShown());
  editor.SetSelector(false);
  EXPECT_TRUE(controller.AreGuidesShown());

  // The argument means force, not show: whether the guides are shown is worked out from the step
  // and the editor. AreGuidesShown() gives that wanted state, and GuidesShown() the one last
  // applied to the views.
  controller.SetGuidesShown(false);
  EXPECT_TRUE(controller.GuidesShown());
  EXPECT_FALSE(widgets.mainView.interactive);
  EXPECT_FALSE(widgets.previewView.interactive);
  EXPECT_EQ(widgets.mainView.Calls("SetOrthographic"), 1);
  controller.SetGuidesShown(false);  // unchanged: only the overlays refresh
  EXPECT_EQ(widgets.mainView.Calls("SetOrthographic"), 1);
  controller.SetGuidesShown(true);  // forced
  EXPECT_EQ(widgets.mainView.Calls("SetOrthographic"), 2);
  EXPECT_EQ(defaults, 0);

  // Leaving the shape step ends the wanted state, so an unforced call is enough to apply it. The
  // default objects come back once, on this change; the calls above left their count at 0.
  controller.mode = 1;
  controller.SetGuidesShown(false);
  EXPECT_FALSE(controller.GuidesShown());
  EXPECT_TRUE(widgets.mainView.interactive);
  EXPECT_EQ(defaults, 1);
  // Pointer input comes back on leaving, but the main view is still orthographic.
  EXPECT_TRUE(widgets.mainView.orthographic);
}

}  // namespace
}  // namespace appweave
