// The start page's picture showcase against the fake web account: the intro video stops and its
// object goes inactive when the showcase starts; the listed pictures (here already in the picture
// cache, so no transfer disturbs the clock) rotate in reply order, the first at once and each next
// one 5 s after the previous has faded in, plus the 0.25 s fade-out before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/web/TextureDownloader.h"
#include "app/web/WebProtocol.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/render/Texture2D.h"
#include "tests/app/ui/pages/StartPageTestSupport.h"

namespace appweave::ui {
namespace {

namespace texts = PageTexts;

constexpr float kFade = 0.25f;
constexpr float kInterval = 5.0f;
constexpr float kTolSeconds = 3.0f / 60.0f;  // the switch lands within a few frames

class StartPageShowcaseTest : public test_support::StartPageTest {
 protected:
  int AddressPart() const override { return 74; }

  // Three pictures in the cache, told apart by their widths 2, 3 and 4; the showcase lists them.
  void ListCachedPictures() {
    const std::string folder = TextureDownloader::GetCacheFolder();
    std::filesystem::create_directories(folder);
    std::string list = "[";
    for (int width = 2; width <= 4; ++width) {
      const std::string url = fake->BaseUrl() + "/pictures/w" + std::to_string(width) + ".png";
      const auto picture = engine::Texture2D::Create(width, 2);
      std::ofstream(folder + "/" + TextureDownloader::CacheKey(url) + ".png", std::ios::binary) << picture->EncodeToPNG();
      list += std::string(width > 2 ? "," : "") + R"({"title": "", "link": "", "image_url": ")" + url + "\"}";
    }
    fake->Script("GET " + std::string(web_protocol::kShowcaseRoute), fake_web::RouteScript::Reply(200, list + "]"));
  }
  // The width of the picture the showcase shows; 0 for none.
  int Shown() {
    const auto& image = Find(texts::kStartShowcase).style().backgroundImage();
    return image ? image->width() : 0;
  }
};

TEST_F(StartPageShowcaseTest, TheVideoStopsAndThePicturesRotateInReplyOrderOnTheirTimes) {
  ListCachedPictures();
  const auto videoObject = engine::GameObject::Create("IntroVideo");
  const auto video = videoObject->AddComponent<engine::VideoPlayer>();
  video->Play();
  MakeStartPage();
  page->VideoPlayer = video;
  ASSERT_TRUE(RunUntil([&] { return Shown() != 0; }));
  EXPECT_FALSE(video->isPlaying());
  EXPECT_EQ(video->calls().back(), engine::VideoPlayer::Call::Stop);
  EXPECT_FALSE(videoObject->activeSelf());

  // From the first picture on, frames of game time alone: (picture, time since the first).
  const float first = engine::Time::time();
  std::vector<std::pair<int, float>> switches{{Shown(), 0.0f}};
  while (switches.size() < 5 && engine::Time::time() - first < 30.0f) {
    Frame();
    if (Shown() != switches.back().first) switches.emplace_back(Shown(), engine::Time::time() - first);
  }
  // Pictures in reply order, round again. The first stays kInterval, then fades out; each later
  // one also waits for its own fade-in: the gaps between switches, each within a few frames (the
  // waits end on frame boundaries, so the times themselves drift by up to a frame a turn).
  const std::vector<int> order{2, 3, 4, 2, 3};
  const std::vector<float> gaps{kInterval + kFade, kInterval + 2 * kFade, kInterval + 2 * kFade,
                                kInterval + 2 * kFade};
  ASSERT_EQ(switches.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(switches[i].first, order[i]) << i;
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    EXPECT_NEAR(switches[i + 1].second - switches[i].second, gaps[i], kTolSeconds) << i;
  }
  // No transfer was needed: every picture came from the cache.
  EXPECT_EQ(fake->RequestCount("GET /pictures/w2.png"), 0);
}

TEST_F(StartPageShowcaseTest, AnEmptyListShowsNoPictureAndStillStopsTheVideo) {
  fake->Script("GET " + std::string(web_protocol::kShowcaseRoute), fake_web::RouteScript::Reply(200, "[]"));
  const auto video = engine::GameObject::Create("IntroVideo")->AddComponent<engine::VideoPlayer>();
  video->Play();
  MakeStartPage();
  page->VideoPlayer = video;
  ASSERT_TRUE(RunUntil([&] { return fake->RequestCount("GET " + std::string(web_protocol::kShowcaseRoute)) > 0; }));
  Frames(30);
  EXPECT_FALSE(video->isPlaying());
  EXPECT_EQ(Shown(), 0);
}

}  // namespace
}  // namespace appweave::ui
