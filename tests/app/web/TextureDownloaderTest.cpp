// The picture cache: pictures downloaded once under the SHA-256 of their URL, stored only after
// they decoded, nothing left behind by a failure.
#include "app/web/TextureDownloader.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <vector>

#include "app/web/PictureCheck.h"
#include "tests/app/web/WebAccountFixture.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

class PictureHost : public engine::MonoBehaviour {};

class TextureDownloaderTest : public web_test::WebAccountFixture {
 protected:
  int AddressPart() const override { return 66; }
  void SetUp() override {
    WebAccountFixture::SetUp();
    StartFake();
    host_ = engine::GameObject::Create("pictures")->AddComponent<PictureHost>();
  }
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(TextureDownloader::GetCacheFolder(), error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  engine::Ref<PictureHost> host_;
};

TEST_F(TextureDownloaderTest, APictureIsDownloadedOnceAndKeptUnderTheHashOfItsUrl) {
  const std::string url = fake_->BaseUrl() + "/pictures/a.png";
  const auto first = TextureDownloader::LoadTexture(*host_, url);
  ASSERT_TRUE(Await(first));
  ASSERT_TRUE(first->Value());
  const engine::Ref<engine::Texture2D> texture = first->Value();
  EXPECT_EQ(texture->width(), 2);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->filterMode(), engine::FilterMode::Bilinear);
  EXPECT_EQ(texture->wrapMode(), engine::TextureWrapMode::Clamp);
  EXPECT_FALSE(texture->isReadable());
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{TextureDownloader::CacheKey(url) + ".png"});

  const auto second = TextureDownloader::LoadTexture(*host_, url);
  ASSERT_TRUE(Await(second));
  ASSERT_TRUE(second->Value());
  EXPECT_EQ(second->Value()->width(), 2);
  EXPECT_EQ(fake_->RequestCount("GET /pictures/a.png"), 1);
  // The fake's log names the status it sent for a picture.
  EXPECT_EQ(fake_->RequestLog().back(), "GET /pictures/a.png 200");

  // The key: SHA-256 of the URL as lower-case hex.
  EXPECT_EQ(TextureDownloader::CacheKey("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A link at a picture's cache name is never taken for the picture (it could lead anywhere): the
// picture is downloaded and stored in the link's place, and the file the link led to is untouched.
TEST_F(TextureDownloaderTest, ALinkAtTheCacheNameIsNotUsedAndIsReplacedByTheDownload) {
  const std::string url = fake_->BaseUrl() + "/pictures/a.png";
  fs::create_directories(TextureDownloader::GetCacheFolder());
  const fs::path elsewhere = fs::path(TextureDownloader::GetCacheFolder()).parent_path() / "elsewhere.png";
  std::vector<std::uint8_t> other;
  const std::uint8_t pixels[3] = {1, 2, 3};
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &other, 3, 1, 1, pixels, 3);
  std::ofstream(elsewhere, std::ios::binary).write(reinterpret_cast<const char*>(other.data()),
                                                   static_cast<std::streamsize>(other.size()));
  const fs::path cacheName = fs::path(TextureDownloader::GetCacheFolder()) / (TextureDownloader::CacheKey(url) + ".png");
  fs::create_symlink(elsewhere, cacheName);

  const auto loaded = TextureDownloader::LoadTexture(*host_, url);
  ASSERT_TRUE(Await(loaded));
  ASSERT_TRUE(loaded->Value());
  EXPECT_EQ(loaded->Value()->width(), 2);  // the fake's picture, not the 3 x 1 one the link led to
  EXPECT_EQ(fake_->RequestCount("GET /pictures/a.png"), 1);
  EXPECT_FALSE(fs::is_symlink(cacheName));
  EXPECT_EQ(fs::file_size(elsewhere), other.size());
}

TEST_F(TextureDownloaderTest, FailuresAndNonPicturesStoreNothing) {
  struct Case {
    const char* path;
    int requests;
  } cases[] = {{"/pictures/missing.png", 1}, {"/pictures/text.png", 1}, {"/pictures/huge.png", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = TextureDownloader::LoadTexture(*host_, fake_->BaseUrl() + c.path);
    ASSERT_TRUE(Await(result));
    EXPECT_EQ(result->Value(), nullptr);
    EXPECT_TRUE(CacheFiles().empty());
  }
  // The next load tries again.
  const auto again = TextureDownloader::LoadTexture(*host_, fake_->BaseUrl() + "/pictures/missing.png");
  ASSERT_TRUE(Await(again));
  EXPECT_EQ(fake_->RequestCount("GET /pictures/missing.png"), 2);
  // A URL that is not http(s) never reaches a file.
  const auto local = TextureDownloader::LoadTexture(*host_, "file:///etc/hostname");
  ASSERT_TRUE(Await(local));
  EXPECT_EQ(local->Value(), nullptr);
}

TEST(PictureCheckTest, OnlyWholePngAndJpegPicturesOfBoundedSizePass) {
  const auto& png = fake_web::FakeWebAccount::PicturePng();
  EXPECT_EQ(CheckPicture(png), ".png");
  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + 40);
  EXPECT_FALSE(CheckPicture(truncated));
  std::vector<std::uint8_t> jpeg;
  const std::uint8_t pixels[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 99, 99, 99, 199, 199, 199};
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &jpeg, 3, 2, 3, pixels, 90);
  EXPECT_EQ(CheckPicture(jpeg), ".jpg");
  std::vector<std::uint8_t> jpegHead(jpeg.begin(), jpeg.begin() + 20);
  EXPECT_FALSE(CheckPicture(jpegHead));
  EXPECT_FALSE(CheckPicture({}));
  const std::string gif = "GIF89a";
  EXPECT_FALSE(CheckPicture(std::span(reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size())));
}

// Real pictures on both sides of the cap (4096 x 4096 pixels): the one at the cap decodes and
// passes, one row more is refused from its header.
TEST(PictureCheckTest, ThePixelCapAdmitsExactly4096By4096) {
  const auto png = [](int width, int height) {
    std::vector<std::uint8_t> bytes;
    const std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 128);
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          auto* out = static_cast<std::vector<std::uint8_t>*>(context);
          out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &bytes, width, height, 1, grey.data(), width);
    return bytes;
  };
  EXPECT_EQ(CheckPicture(png(4096, 4096)), ".png");
  EXPECT_FALSE(CheckPicture(png(4096, 4097)));
  EXPECT_FALSE(CheckPicture(png(4097, 4096)));
}

}  // namespace
}  // namespace appweave
