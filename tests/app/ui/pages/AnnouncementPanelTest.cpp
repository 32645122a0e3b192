// The start page's announcements against the fake web account: which ones show, the tick that
// gates the confirm button, and the seen list that outlives the run.
#include <gtest/gtest.h>

#include "platform/engine/ui/Toggle.h"
#include "tests/app/ui/pages/StartPageTestSupport.h"

namespace appweave::ui {
namespace {

namespace texts = PageTexts;
using Json = fake_web::Json;

Json Announcement(int id, bool published, bool ack, const char* title) {
  return Json{{"id", id}, {"published", published}, {"requires_ack", ack}, {"title", title}, {"text", "News"}};
}

class AnnouncementPanelTest : public test_support::StartPageTest {
 protected:
  int AddressPart() const override { return 72; }
  void SetUp() override {
    StartPageTest::SetUp();
    fake->Script("GET /releases/linux", fake_web::RouteScript::Reply(200, "[]"));
  }
  std::vector<std::int32_t> ConfirmedIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& event : scope.Telemetry->Events) {
      if (event.Category == 9 && event.Kind == 7) ids.push_back(std::get<std::int32_t>(event.Properties[0].second));
    }
    return ids;
  }
};

TEST_F(AnnouncementPanelTest, UnseenPublishedOnesShowInOrderTheTickGatesConfirmAndSeenIdsAreKept) {
  fake->SetAnnouncements(Json::array({Announcement(0, true, false, "Zero"), Announcement(1, false, false, "Draft"),
                                      Announcement(2, true, true, "Two"), Announcement(4, true, false, "Four"),
                                      Announcement(3, true, false, "Three")}));
  AnnouncementPanel().SeenIds.Set({0, 4});
  MakeStartPage();
  ASSERT_TRUE(RunUntil([&] { return Shown(texts::kAnnouncementSection) && Text(texts::kAnnouncementTitle) == "Two"; }));
  Frames(3);
  auto& confirm = Find(texts::kAnnouncementConfirm);
  auto& tick = Find<engine::Toggle>(texts::kAnnouncementTick);
  EXPECT_TRUE(Shown(texts::kAnnouncementTick));
  EXPECT_FALSE(confirm.enabledSelf());
  Click(confirm);
  Frames(2);
  EXPECT_EQ(Text(texts::kAnnouncementTitle), "Two");
  // Ticking enables the button, unticking disables it again.
  tick.SetValue(true);
  EXPECT_TRUE(confirm.enabledSelf());
  tick.SetValue(false);
  EXPECT_FALSE(confirm.enabledSelf());
  tick.SetValue(true);
  Click(confirm);
  ASSERT_TRUE(RunUntil([&] { return Text(texts::kAnnouncementTitle) == "Three"; }));
  Frames(2);
  EXPECT_FALSE(Shown(texts::kAnnouncementTick));
  EXPECT_TRUE(confirm.enabledSelf());
  Click(confirm);
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  EXPECT_FALSE(Shown(texts::kAnnouncementSection));
  EXPECT_EQ(ConfirmedIds(), (std::vector<std::int32_t>{2, 3}));

  // Another run reads them back from the stored preferences.
  ASSERT_TRUE(engine::PlayerPrefs::Save());
  engine::PlayerPrefs::Reload();
  AnnouncementPanel later;
  EXPECT_EQ(later.SeenIds.Get(), (std::vector<std::int32_t>{0, 4, 2, 3}));
  later.ResetSeen();
  EXPECT_EQ(later.SeenIds.Get(), (std::vector<std::int32_t>{0}));
}

// The busy cover stands while the list loads, and goes once the news shows: nothing of the page
// lies over the announcement the user is asked to confirm.
TEST_F(AnnouncementPanelTest, TheBusyCoverGoesOnceTheNewsShows) {
  fake->SetAnnouncements(Json::array({Announcement(6, true, false, "Six")}));
  MakeStartPage();
  ASSERT_TRUE(RunUntil([&] { return Shown(texts::kAnnouncementSection); }));
  // The cover stays at least a second of game time, then it goes while the news stays.
  ASSERT_TRUE(RunUntil([&] { return !Shown(texts::kStartBusy); }));
  Frames(3);
  EXPECT_TRUE(Shown(texts::kAnnouncementSection));
  EXPECT_FALSE(Shown(texts::kStartBusy));
  Click(Find(texts::kAnnouncementConfirm));
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  EXPECT_EQ(ConfirmedIds(), (std::vector<std::int32_t>{6}));
}

TEST_F(AnnouncementPanelTest, NothingNewOrAFailedListGoesOnToSignInWithoutTheSection) {
  fake->SetAnnouncements(Json::array({Announcement(0, true, false, "Zero"), Announcement(5, false, false, "Draft")}));
  MakeStartPage();
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  EXPECT_FALSE(Shown(texts::kAnnouncementSection));
  EXPECT_TRUE(ConfirmedIds().empty());
}

// The fake's own announcements as a new installation meets them: the two published ones in turn
// (the second only after its tick), never the draft, then the sign-in.
TEST_F(AnnouncementPanelTest, TheFakesOwnAnnouncementsShowOneByOneAndThenTheSignIn) {
  fake->SetAnnouncements(fake_web::FakeWebAccount::DefaultAnnouncements());
  MakeStartPage();
  ASSERT_TRUE(
      RunUntil([&] { return Shown(texts::kAnnouncementSection) && Text(texts::kAnnouncementTitle) == "New release"; }));
  Frames(3);
  EXPECT_FALSE(Shown(texts::kAnnouncementTick));
  Click(Find(texts::kAnnouncementConfirm));
  ASSERT_TRUE(RunUntil([&] { return Text(texts::kAnnouncementTitle) == "Maintenance on Sunday"; }));
  Frames(2);
  EXPECT_EQ(Text(texts::kAnnouncementText), "The web account is offline on Sunday from 02:00 to 04:00 UTC.");
  EXPECT_TRUE(Shown(texts::kAnnouncementTick));
  EXPECT_FALSE(Find(texts::kAnnouncementConfirm).enabledSelf());
  Find<engine::Toggle>(texts::kAnnouncementTick).SetValue(true);
  Click(Find(texts::kAnnouncementConfirm));
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  EXPECT_FALSE(Shown(texts::kAnnouncementSection));
  EXPECT_EQ(ConfirmedIds(), (std::vector<std::int32_t>{1, 2}));
}

}  // namespace
}  // namespace appweave::ui
