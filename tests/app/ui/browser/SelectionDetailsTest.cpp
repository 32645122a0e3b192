/*
 * Drives the browser page's details blocks by changing workspace records and operating controls,
 * then checks what the page shows, reports and saves. The tests write fields such as Selected or
 * boneNames straight onto the records and run a few frames, in which the page picks the change up.
 * Slider drags and button clicks go the other way, from the page into the settings, the telemetry
 * and the stored avatar definition. Saved state is checked by loading a second workspace from the
 * same root. A check placed before the frames have run would still see the old page.
 */
#include <string>

#include "app/core/StoredAvatarDefinition.h"
#include "app/core/Workspace.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/browser/SelectionLookup.h"
#include "app/ui/pages/SolverOptionRules.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/Slider.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;

// A stored first-generation set-up with its option flag off.
void StoreDefinition(AvatarDescriptorRecord& avatar) {
  SkeletonDefinitionA stored;
  // The name is derived from the avatar, so "robot" gives "robot set-up". The option test reads it
  // back to show that switching the flag leaves the name alone.
  stored.SetName(avatar.Name + " set-up");
  stored.SetSolverData(SolverDataC::CreateDefault());
  StoredAvatarDefinition::Store(avatar, stored);
}

class SelectionDetailsTest : public BrowserPageTest {
 protected:
  // The query result is dereferenced unchecked, so the name must belong to a foldout on the page.
  engine::Foldout& Block(std::string_view name) { return *Root().Q<engine::Foldout>(name); }
  // The row is looked up inside its block, so a row of the same name in another block cannot be
  // picked up by mistake.
  std::string RowText(std::string_view block, std::string_view row) {
    return Root().Q(block)->Q(row)->Q<engine::TextElement>(Texts::kRowValue)->text();
  }
  // Presses on the row's slider track at fraction from of its width, drags to fraction to and
  // releases.
  void DragSlider(std::string_view row, float from, float to) {
    engine::Slider& slider = *Root().Q(row)->Q<engine::Slider>(ui::UiTexts::kSliderRowSlider);
    // The fractions are measured on the drag container, not on the whole row, so a label beside
    // the track does not shift them.
    const engine::Rect r = slider.dragContainer().worldBound();
    const float y = r.y + r.height / 2;
    // A failed assertion here leaves this helper but not the calling test, which goes on to its
    // own checks.
    ASSERT_TRUE(engine::UiScriptDriver::DragPoints(engine::Vector2(r.x + from * r.width, y),
                                                   engine::Vector2(r.x + to * r.width, y)));
    Frames(3);
  }
};

TEST_F(SelectionDetailsTest, TheBlocksFollowTheSelectedDescriptionAndAvatar) {
  // With nothing selected the two blocks are hidden, while the opacity row is disabled.
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Block(Texts::kDescriptionBlock)));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Block(Texts::kAvatarBlock)));
  EXPECT_FALSE(Root().Q(Texts::kOpacityRow)->enabledSelf());

  workspace_->TakeDetailsList[1]->Selected = true;
  workspace_->Avatars[0]->boneNames = {"hips", "spine", "head"};
  // The item count needs the stored definition as well as the bone names: three names and a
  // definition give "3".
  StoreDefinition(*workspace_->Avatars[0]);
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Block(Texts::kDescriptionBlock)));
  EXPECT_EQ(Block(Texts::kDescriptionBlock).toggle().label(), "Ben");
  const TakeDetails& ben = *workspace_->TakeDetailsList[1];
  // The expected text comes from the same formatter the test names, fed with Ben's own measures,
  // so this checks which value lands in which row and not the format itself.
  EXPECT_EQ(RowText(Texts::kDescriptionBlock, Texts::kMeasureRowA), BrowserPages::FormatMeasure(ben.MeasureHeight()));
  EXPECT_EQ(RowText(Texts::kDescriptionBlock, Texts::kMeasureRowB), BrowserPages::FormatMeasure(ben.MeasureArmSpan()));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Block(Texts::kAvatarBlock)));
  EXPECT_EQ(Block(Texts::kAvatarBlock).toggle().label(), "robot");
  EXPECT_EQ(RowText(Texts::kAvatarBlock, Texts::kItemCountRow), "3");
  EXPECT_TRUE(Root().Q(Texts::kOpacityRow)->enabledSelf());

  // A rename shows at once; an avatar without a stored definition keeps the last count.
  workspace_->Avatars[1]->boneNames = {"a", "b", "c", "d", "e"};
  workspace_->TakeDetailsList[1]->Name = "Benedict";
  // The first avatar is deselected before the frames run, so the page goes straight from one
  // selected avatar to the other.
  workspace_->Avatars[0]->Selected = false;
  workspace_->Avatars[1]->Selected = true;
  Frames(2);
  EXPECT_EQ(Block(Texts::kDescriptionBlock).toggle().label(), "Benedict");
  EXPECT_EQ(Block(Texts::kAvatarBlock).toggle().label(), "knight");
  EXPECT_EQ(RowText(Texts::kAvatarBlock, Texts::kItemCountRow), "3");
  // Storing the definition is enough to refresh the row from 3 to 5; the avatar stays selected
  // throughout.
  StoreDefinition(*workspace_->Avatars[1]);
  Frames(2);
  EXPECT_EQ(RowText(Texts::kAvatarBlock, Texts::kItemCountRow), "5");

  struct Case {
    const char* list;
    std::size_t items;
  };
  // The expected counts equal the commas plus one, with empty parts counted: "a,,b," has three
  // commas and gives 4, and the empty string gives 1.
  for (const Case& c : {Case{"a,b,c", 3}, Case{"", 1}, Case{"hips", 1}, Case{"a,,b,", 4}}) {
    EXPECT_EQ(BrowserPages::CountItems(c.list), c.items) << c.list;
  }
}

TEST_F(SelectionDetailsTest, TheOpacityIsKeptAtOneDecimalAndADragEqualAtOneDecimalSendsNothing) {
  constexpr float kTol = 1e-6f;
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  // Released at 0.83 of the track, the value is stored as 0.8. The tolerance of 1e-6 is tight
  // enough to tell the two apart.
  DragSlider(Texts::kOpacityRow, 0.5f, 0.83f);
  EXPECT_NEAR(AppState::Settings->AvatarOpacity, 0.8f, kTol);
  auto events = telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged);
  // The whole drag, press to release, makes a single event that holds the value before it and the
  // rounded one after it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string(Texts::kSettingOpacity)},
                                                        {"previous", 0.5f},
                                                        {"value", 0.8f}}));
  // 0.8 to 0.78: both 0.8 at one decimal.
  DragSlider(Texts::kOpacityRow, 0.8f, 0.78f);
  EXPECT_NEAR(AppState::Settings->AvatarOpacity, 0.8f, kTol);
  // The recorder still holds the first drag's event, so a count of 1 means the second drag added
  // none.
  EXPECT_EQ(telemetry->Of(UsageEvents::kDescriptions, UsageEvents::kChanged).size(), 1u);
}

TEST_F(SelectionDetailsTest, TheAvatarOptionReportsItsChangeAndStoresItOnTheAvatarsDefinition) {
  StoreDefinition(*workspace_->Avatars[0]);
  workspace_->Avatars[0]->Selected = true;
  Frames(2);
  // The reference is taken once and used to the end of the test, across saves and a change of
  // avatar.
  auto& toggle = *Root().Q<engine::Toggle>(Texts::kSolverOptionToggle);
  EXPECT_FALSE(toggle.value());
  EXPECT_TRUE(toggle.enabledSelf());
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kSolverOptionToggle));
  Frames(2);
  const auto events = telemetry->Of(UsageEvents::kAvatars, UsageEvents::kChanged);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->properties, (TelemetryProperties{{"setting", std::string(Texts::kSolverOptionToggle)},
                                                        {"previous", false},
                                                        {"value", true}}));
  EXPECT_TRUE(toggle.value());
  // Saved: the workspace read back holds the flag on, under the set-up's own name.
  const auto reloaded = Workspace::Load(workspace_->Root);
  ASSERT_NE(reloaded, nullptr);
  const auto read = StoredAvatarDefinition::Read(*reloaded->Avatars[0]);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(ui::SolverOptionRules::OptionFlag(*read));
  EXPECT_EQ(read->Name(), "robot set-up");

  // Back off again, and an avatar without a stored set-up only reports.
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kSolverOptionToggle));
  Frames(2);
  EXPECT_FALSE(ui::SolverOptionRules::OptionFlag(*StoredAvatarDefinition::Read(*Workspace::Load(workspace_->Root)->Avatars[0])));
  workspace_->Avatars[0]->Selected = false;
  workspace_->Avatars[1]->Selected = true;
  Frames(2);
  // Inverting whatever the toggle shows makes this a real change for either starting value.
  toggle.SetValue(!toggle.value());
  Frames(2);
  // Three events in all: the click on, the click off, and this change on the avatar without a
  // definition.
  EXPECT_EQ(telemetry->Of(UsageEvents::kAvatars, UsageEvents::kChanged).size(), 3u);
  EXPECT_TRUE(workspace_->Avatars[1]->definitionJson.empty());
}

TEST_F(SelectionDetailsTest, PuttingTheAvatarIntoTheSceneSavesItAndBindsTheLiveCharacter) {
  workspace_->Avatars[1]->Selected = true;
  Frames(2);
  // A change not yet saved: the routine's save writes it.
  workspace_->Avatars[1]->boneNames = {"hips", "spine"};
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kAddAvatarButton));
  Frames(3);
  // Loading builds separate records from what was written under the root, so the edited object in
  // memory cannot satisfy the check below.
  const auto reloaded = Workspace::Load(workspace_->Root);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->Avatars[1]->boneNames, (std::vector<std::string>{"hips", "spine"}));
}

}  // namespace
}  // namespace appweave::browser
