// Every page name the application reports names a scene the player builds: the fixed table, and
// the names the page tracker's own operations report for every view mode and flag combination.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/PageTracker.h"
#include "player/SceneKind.h"
#include "platform/engine/core/SceneManager.h"

namespace appweave::player {
namespace {

TEST(PageScenesTest, EachPageNameStandsForTheSceneThatShowsIt) {
  struct Case {
    const char* page;
    SceneKind scene;
  };
  // The texts are the ones a user's usage events and scene loads carry: they name what the page shows.
  const std::vector<Case> cases{
      {"Setup", SceneKind::Setup},           {"StreamCheck", SceneKind::PointCloud},
      {"CaptureArea", SceneKind::AreaSetup}, {"Studio", SceneKind::Studio},
      {"Library", SceneKind::Review},        {"SignIn", SceneKind::Start},
      {"Update", SceneKind::Start},          {"ServiceUnavailable", SceneKind::Setup},
  };
  ASSERT_EQ(kPageScenes.size(), cases.size());
  for (const Case& c : cases) {
    const auto scene = SceneForPage(c.page);
    ASSERT_TRUE(scene.has_value()) << c.page;
    EXPECT_EQ(*scene, c.scene) << c.page;
  }
  EXPECT_FALSE(SceneForPage("studio").has_value());  // scene names are not page names
  EXPECT_FALSE(SceneForPage("").has_value());
  // A scene asked for by its own name runs as the page it shows.
  const std::vector<std::pair<SceneKind, std::string_view>> loadedAs{
      {SceneKind::Setup, "Setup"},   {SceneKind::PointCloud, "StreamCheck"}, {SceneKind::AreaSetup, "CaptureArea"},
      {SceneKind::Studio, "Studio"}, {SceneKind::Review, "Library"},
  };
  for (const auto& [kind, page] : loadedAs) EXPECT_EQ(PageOfScene(kind), page) << SceneKindName(kind);
  for (const SceneKind kind : {SceneKind::Start, SceneKind::Stream, SceneKind::UiGallery}) {
    EXPECT_FALSE(PageOfScene(kind).has_value()) << SceneKindName(kind);
  }
  // A page name is never also one of the scene names, so a load by either is unambiguous.
  for (const PageScene& page : kPageScenes) EXPECT_FALSE(SceneKindNamed(page.Page).has_value()) << page.Page;
}

TEST(PageScenesTest, EveryNameThePageTrackerReportsHasAScene) {
  engine::SceneManager::Reset();
  std::vector<std::string> reported;
  const int id = PageTracker::AddPageChanged([&reported](const std::string& page) { reported.push_back(page); });
  for (int mode = 0; mode <= 3; ++mode) {
    for (int flags = 0; flags < 8; ++flags) {
      PageTracker::SetPage(PageTracker::GetPageName(mode, flags & 1, flags & 2, flags & 4));
    }
  }
  PageTracker::ShowMainPage();
  PageTracker::ShowSubPage(3);
  PageTracker::ShowPageB();
  PageTracker::ShowPageC();
  PageTracker::ResetAllAndShowMainPage();
  PageTracker::RemovePageChanged(id);
  // The page choice reaches all four of its pages, and the hand-over its fifth.
  const std::set<std::string> distinct(reported.begin(), reported.end());
  EXPECT_EQ(distinct, (std::set<std::string>{"Setup", "StreamCheck", "CaptureArea", "Studio", "Library"}));
  for (const std::string& page : distinct) EXPECT_TRUE(SceneForPage(page).has_value()) << page;
  PageTracker::SubPage = 0;
}

}  // namespace
}  // namespace appweave::player
