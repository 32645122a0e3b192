/*
 * Checks the take chooser and the playback controls of the browser page: the menu's entries, the
 * block's visibility and labels, the position slider, and the play and pause buttons. The page
 * reads the controller's current take and the shared playback settings, so a test sets these, runs
 * frames and then looks at the elements. Menu choices and clicks write back to the same settings.
 * The menu is built on request, so its entries are compared without running a frame.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/core/TakeRecord.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/Slider.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;
using Status = engine::DropdownMenu::Status;

class TakeChooserTest : public BrowserPageTest {
 protected:
  static std::shared_ptr<TakeRecord> Take(const std::string& name) {
    auto take = std::make_shared<TakeRecord>();
    take->Name = name;
    return take;
  }
  void SetUp() override {
    BrowserPageTest::SetUp();
    // Set after the base set-up, because the controller must exist by then. The two known samples
    // make the start of the menu predictable.
    controller_->BuiltInRecords = MainController::RecordList{Take("sample walk"), Take("sample jump")};
  }
  // A plain copy of what a menu item shows; the defaulted comparison lets a whole menu be checked
  // against a list in one step.
  struct Entry {
    std::string name;
    bool separator;
    Status status;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> Entries(const engine::DropdownMenu& menu) {
    std::vector<Entry> out;
    for (const auto& item : menu.MenuItems()) {
      // Separators get a fixed Normal status, and StatusOf is asked about real entries alone.
      out.push_back({item.name, item.isSeparator, item.isSeparator ? Status::Normal : engine::DropdownMenu::StatusOf(item)});
    }
    return out;
  }
};

TEST_F(TakeChooserTest, TheMenuListsTheSamplesThenTheNumberedTakesWithTheCurrentTicked) {
  // Without takes in the workspace the menu ends after the samples, with no separator.
  EXPECT_EQ(Entries(page_->MakeTakeMenu()),
            (std::vector<Entry>{{"sample walk", false, Status::Normal}, {"sample jump", false, Status::Normal}}));

  workspace_->Takes = {Take("warm-up"), Take("run")};
  // The current take is at index 1 and the menu numbers from one, so the tick belongs on "2. run".
  controller_->CurrentTake = workspace_->Takes[1];
  engine::DropdownMenu menu = page_->MakeTakeMenu();
  EXPECT_EQ(Entries(menu), (std::vector<Entry>{{"sample walk", false, Status::Normal},
                                               {"sample jump", false, Status::Normal},
                                               {"", true, Status::Normal},
                                               {"1. warm-up", false, Status::Normal},
                                               {"2. run", false, Status::Checked}}));
  // A position other than zero, so that the reset made by choosing a take can be seen.
  AppState::Settings->PlaybackPosition = 0.7f;
  ASSERT_TRUE(menu.Choose("1. warm-up"));
  // The setting holds the take's id, not the numbered text of the entry.
  EXPECT_EQ(AppState::Settings->PlaybackKey, workspace_->Takes[0]->Id);
  EXPECT_EQ(AppState::Settings->PlaybackPosition, 0.0f);
}

TEST_F(TakeChooserTest, TheBlockShowsInPlaybackWithATakeAndItsDescription) {
  auto take = Take("walk");
  take->DetailsSnapshot = std::make_shared<TakeDetails>();
  controller_->CurrentTake = take;
  Frames(2);
  engine::Foldout& block = *Root().Q<engine::Foldout>(Texts::kTakeBlock);
  // A current take is not enough: the block stays hidden until playback is active.
  EXPECT_FALSE(ui::UiPanelBase::IsShown(block));
  AppState::Settings->PlaybackActive = true;
  Frames(2);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(block));
  // The description has no name: the take's stands in.
  EXPECT_EQ(block.toggle().label(), "walk (take)");
  EXPECT_EQ(block.Q<engine::Button>(Texts::kTakeChooserButton)->text(), "Take: walk");
  take->DetailsSnapshot->Name = "Anna";
  // Playback remains active here, so it is the missing take that hides the block.
  controller_->CurrentTake = nullptr;
  Frames(2);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(block));
  controller_->CurrentTake = take;
  Frames(2);
  EXPECT_EQ(block.toggle().label(), "Anna (take)");
}

TEST_F(TakeChooserTest, TheSliderKeepsTheStoredPositionWithinZeroToOne) {
  constexpr float kTol = 1e-6f;
  struct Case {
    float stored;
    float after;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
  // Values outside the range are corrected in the setting itself, not just on the slider: 1.5
  // becomes 1 and -0.2 becomes 0, while 0.4 stays.
  for (const Case& c : cases) {
    AppState::Settings->PlaybackPosition = c.stored;
    Frames(2);
    EXPECT_NEAR(AppState::Settings->PlaybackPosition, c.after, kTol) << c.stored;
    EXPECT_NEAR(Root().Q<engine::Slider>(Texts::kPositionSlider)->value(), c.after, kTol) << c.stored;
  }
}

TEST_F(TakeChooserTest, PlayAndPauseWriteTheSettingAndReport) {
  AppState::Settings->PlaybackActive = true;
  controller_->CurrentTake = Take("walk");
  AppState::Settings->PlaybackPaused = false;
  Frames(2);
  // One of the two buttons shows at a time: pause while playing, play while paused.
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kPauseButton)));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kPlayButton)));
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kPauseButton));
  Frames(2);
  EXPECT_TRUE(AppState::Settings->PlaybackPaused);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(*Root().Q(Texts::kPlayButton)));
  ASSERT_TRUE(engine::UiScriptDriver::Click(Texts::kPlayButton));
  Frames(2);
  EXPECT_FALSE(AppState::Settings->PlaybackPaused);
  // One event for each click; showing the other button after a change of the setting adds none.
  ASSERT_EQ(telemetry->Of(UsageEvents::kTakePlayback, UsageEvents::kPaused).size(), 1u);
  const auto played = telemetry->Of(UsageEvents::kTakePlayback, UsageEvents::kPlayed);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0]->properties, (TelemetryProperties{{"trigger", std::string(Texts::kTriggerPlaybackControls)}}));
}

}  // namespace
}  // namespace appweave::browser
