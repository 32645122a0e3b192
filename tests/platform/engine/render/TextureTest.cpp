/*
 * Covers textures from creation to disk: size limits, raw pixel data in several formats, sampling,
 * PNG encoding and loading, and the pool of temporary render textures. Two rules recur. A refused
 * call must leave the texture as it was, so tests check size, format or bytes after the error; and
 * row 0 is the bottom row in memory but the last one in a PNG, so comparisons with files flip y.
 */
#include "platform/engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/IOException.h"
#include "platform/engine/render/PngEncoder.h"
#include "platform/engine/render/RenderTexture.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

using test_support::PngImage;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(TextureTest, SizesOutsideTheCapsAreRefusedAndLeaveTheTextureAlone) {
  struct Case {
    int width;
    int height;
  };
  // 16385 is one past the largest side, which the last line of this test accepts. The final pair
  // multiplies to 2^60, more than a 32-bit int can hold, so a limit checked on an int product
  // would not do.
  const Case refused[] = {{0, 4}, {4, 0}, {-1, 4}, {16385, 1}, {1, 16385}, {1 << 30, 1 << 30}};
  for (const Case& c : refused) {
    EXPECT_THROW(Texture2D(c.width, c.height), ArgumentException) << c.width << " x " << c.height;
    EXPECT_THROW(RenderTexture(c.width, c.height, 24), ArgumentException) << c.width << " x " << c.height;
    Texture2D t(3, 2, TextureFormat::RGB24);
    EXPECT_THROW(t.Reinitialize(c.width, c.height), ArgumentException);
    EXPECT_EQ(t.width(), 3);
    // 3 × 2 pixels of 3 bytes: the old storage is still there after the refused resize.
    EXPECT_EQ(t.GetPixelData().size(), 18u);
  }
  EXPECT_NO_THROW(Texture2D(16384, 1, TextureFormat::R8));
}

TEST(TextureTest, PixelDataInEveryFormatDecodesToTheSameColours) {
  struct Case {
    TextureFormat format;
    std::vector<uint8_t> bytes;  // one pixel
    Color32 expected;
  };
  // The formats differ in byte order and in what they lack. ARGB32 stores alpha first, a missing
  // alpha reads as 255, and missing colour channels read as 0.
  const std::vector<Case> cases = {
      {TextureFormat::RGB24, {10, 20, 30}, {10, 20, 30, 255}},
      {TextureFormat::RGBA32, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {TextureFormat::ARGB32, {40, 10, 20, 30}, {10, 20, 30, 40}},
      {TextureFormat::R8, {10}, {10, 0, 0, 255}},
      {TextureFormat::Alpha8, {40}, {0, 0, 0, 40}},
  };
  for (const Case& c : cases) {
    Texture2D t(1, 1, c.format, false);
    t.SetPixelData(c.bytes, 0);
    t.Apply();
    EXPECT_EQ(t.GetPixels32()[0], c.expected) << static_cast<int>(c.format);
    // Sampling goes through floats; converting back must give the same bytes.
    EXPECT_EQ(Color32(t.Sample({0.5f, 0.5f})), c.expected);
  }
}

TEST(TextureTest, ShortPixelDataThrowsTheIndexErrorAndChangesNothing) {
  Texture2D t(4, 4, TextureFormat::RGB24);
  // 4 × 4 pixels of 3 bytes need exactly 48 bytes, so the 47 below are one short.
  std::vector<uint8_t> data(48, 7);
  t.SetPixelData(data, 0);
  std::vector<uint8_t> shortData(47, 9);
  EXPECT_THROW(t.SetPixelData(shortData, 0), std::out_of_range);
  // Starting at byte 1 leaves only 47 of the 48 bytes, and a negative start lies before the data;
  // both count as index errors.
  EXPECT_THROW(t.SetPixelData(data, 0, 1), std::out_of_range);
  EXPECT_THROW(t.SetPixelData(data, 0, -1), std::out_of_range);
  EXPECT_THROW(t.SetPixelData(data, 1), ArgumentException);
  // The rejected data was filled with 9, so a 7 in the first and last byte shows that nothing was
  // partly written.
  EXPECT_EQ(t.GetPixelData()[0], 7);
  EXPECT_EQ(t.GetPixelData()[47], 7);
}

TEST(TextureTest, SamplingReadsWhatApplyUploaded) {
  Texture2D t(2, 1, TextureFormat::RGBA32);
  t.SetPixels32(std::vector<Color32>{{255, 0, 0, 255}, {0, 0, 255, 255}});
  EXPECT_TRUE(t.SampleView().empty());  // nothing uploaded yet
  t.Apply();
  t.SetFilterMode(FilterMode::Point);
  // 0.25 and 0.75 are the centres of the two texels across a width of 2.
  EXPECT_EQ(Color32(t.Sample({0.25f, 0.5f})), Color32(255, 0, 0, 255));
  EXPECT_EQ(Color32(t.Sample({0.75f, 0.5f})), Color32(0, 0, 255, 255));
  t.SetFilterMode(FilterMode::Bilinear);
  t.SetWrapMode(TextureWrapMode::Clamp);
  // Halfway between the centres both texels count equally: 255 / 2 = 127.5, rounded to 128 in red
  // and blue.
  EXPECT_EQ(Color32(t.Sample({0.5f, 0.5f})), Color32(128, 0, 128, 255));
  t.SetPixel(0, 0, Color(0, 1, 0, 1));  // not applied: sampling unchanged
  t.SetFilterMode(FilterMode::Point);
  EXPECT_EQ(Color32(t.Sample({0.25f, 0.5f})), Color32(255, 0, 0, 255));
}

TEST(TextureTest, LoadImageDecodesPngRowZeroAtTheBottomAndRefusesBadData) {
  // A 2 × 2 image: top row red, bottom row blue (rows top first in the file).
  Texture2D source(2, 2, TextureFormat::RGBA32);
  // SetPixels32 takes the bottom row first, so blue comes before red here. The alpha of 128 beside
  // a full 255 red shows that colours are not multiplied by alpha on the way.
  source.SetPixels32(std::vector<Color32>{{0, 0, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 128}, {255, 0, 0, 128}});
  const std::string png = source.EncodeToPNG();
  PngImage read;
  ASSERT_TRUE(test_support::ReadPngBytes(png, read));
  EXPECT_EQ(read.pixels[0], Color32(255, 0, 0, 128));  // the file starts with the top row

  Texture2D t(1, 1, TextureFormat::RGB24);
  // Loading replaces both the 1 × 1 size and the RGB24 format of the target. It also uploads, as
  // the sample view is filled without a call to Apply.
  ASSERT_TRUE(t.LoadImage(Bytes(png)));
  EXPECT_EQ(t.width(), 2);
  EXPECT_EQ(t.format(), TextureFormat::RGBA32);
  EXPECT_EQ(Color32(t.GetPixel(0, 0)), Color32(0, 0, 255, 255));
  EXPECT_EQ(Color32(t.GetPixel(1, 1)), Color32(255, 0, 0, 128));
  EXPECT_FALSE(t.SampleView().empty());

  // No data, text, and two cut files. The signature and header chunk of a PNG take 8 + 25 = 33
  // bytes, so 40 bytes keep a whole header and stop within the next chunk.
  const std::vector<std::vector<uint8_t>> bad = {
      {}, Bytes("not an image"), Bytes(png.substr(0, 40)), Bytes(png.substr(0, png.size() / 2))};
  for (const auto& b : bad) {
    Texture2D u(3, 3, TextureFormat::RGB24);
    EXPECT_FALSE(u.LoadImage(b)) << b.size();
    EXPECT_EQ(u.width(), 3);
    EXPECT_EQ(u.format(), TextureFormat::RGB24);
  }
}

TEST(TextureTest, LoadImageRefusesImagesOverTheSizeCapBeforeDecoding) {
  // A PNG header claiming 20000 × 20000 pixels, followed by nothing worth decoding.
  Texture2D small(1, 1);
  std::string png = small.EncodeToPNG();
  // Width and height sit big-endian at bytes 16..23 of the IHDR chunk.
  const auto put = [&](size_t at, uint32_t v) {
    // The highest byte goes first: 20000 is 0x4E20, written as 00 00 4E 20.
    for (int i = 0; i < 4; ++i) png[at + static_cast<size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
  };
  put(16, 20000);
  put(20, 20000);
  Texture2D t(2, 2);
  EXPECT_FALSE(t.LoadImage(Bytes(png)));
  // The refused image must not have resized the target.
  EXPECT_EQ(t.width(), 2);
}

TEST(TextureTest, PngFilesReadBackEqualTheTextureAndUnwritablePathsLeaveNothing) {
  // The process id in the folder name keeps test runs going on at the same time out of each
  // other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("render-png-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const Ref<RenderTexture> rt = RenderTexture::Create(7, 5, 24);
  Color32* px = rt->colorBuffer();
  // Red, green and alpha each differ for all 35 pixels (red runs from 0 to 34 * 7 = 238), so
  // swapped rows, columns or channels cannot go unnoticed.
  for (int i = 0; i < 35; ++i) px[i] = Color32(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), 3, static_cast<uint8_t>(100 + i));
  const std::string path = (dir / "shot.png").string();
  rt->WritePng(path);
  PngImage read;
  ASSERT_TRUE(test_support::ReadPng(path, read));
  ASSERT_EQ(read.width, 7);
  ASSERT_EQ(read.height, 5);
  for (int y = 0; y < 5; ++y) {
    // Texture row y is file row 4 - y: the bottom row, y = 0, is the fifth row in the file.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(read.pixels[static_cast<size_t>((4 - y) * 7 + x)], px[y * 7 + x]);
  }
  // The parent folder does not exist; the writer has to fail and not create it.
  const std::string bad = (dir / "missing-folder" / "shot.png").string();
  EXPECT_THROW(rt->WritePng(bad), IOException);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
  std::filesystem::remove_all(dir);
}

TEST(TextureTest, TemporaryPoolReusesReleasedTexturesAndCountsBuffers) {
  // Empties the pool first, since a free texture left by an earlier test could be handed out or
  // counted here.
  RenderTexture::ReleaseUnusedTemporaries();
  // The counters run on across tests, so only their differences are compared.
  const int64_t created = RenderTexture::createdCount();
  const Ref<RenderTexture> a = RenderTexture::GetTemporary(64, 32, 0);
  a->Create();
  RenderTexture::ReleaseTemporary(a);
  const Ref<RenderTexture> b = RenderTexture::GetTemporary(64, 32, 0);
  EXPECT_EQ(a, b);
  // The first texture is in use again through b, so the same size must now give a different one.
  const Ref<RenderTexture> c = RenderTexture::GetTemporary(64, 32, 0);
  EXPECT_NE(b, c);
  c->Create();
  // Two calls made buffers, on a and on c; b is a under another name and adds nothing.
  EXPECT_EQ(RenderTexture::createdCount(), created + 2);
  RenderTexture::ReleaseTemporary(b);
  RenderTexture::ReleaseTemporary(c);
  const int64_t released = RenderTexture::releasedCount();
  RenderTexture::ReleaseUnusedTemporaries();
  EXPECT_EQ(RenderTexture::releasedCount(), released + 2);
}

TEST(TextureTest, TemporaryPoolDestroysAFreeTextureIdleForMoreThan256Takes) {
  RenderTexture::ReleaseUnusedTemporaries();
  // A view laid out at one size (take 1), then at another (takes 2..256).
  const Ref<RenderTexture> old = RenderTexture::GetTemporary(64, 32, 0);
  old->Create();
  RenderTexture::ReleaseTemporary(old);
  // Each pass returns its texture before the next take, so one 48 × 32 texture can serve them all.
  // None is created, so these takes leave the buffer counters alone.
  for (int i = 0; i < 255; ++i) RenderTexture::ReleaseTemporary(RenderTexture::GetTemporary(48, 32, 0));
  const int64_t released = RenderTexture::releasedCount();
  // A new texture at take 257: the old one, 256 takes idle, stays.
  const Ref<RenderTexture> first = RenderTexture::GetTemporary(16, 16, 0);
  first->Create();
  RenderTexture::ReleaseTemporary(first);
  EXPECT_EQ(RenderTexture::releasedCount(), released);
  EXPECT_TRUE(old->IsCreated());
  // Another at take 258: 257 takes idle, it goes; the one made at 257 stays.
  const Ref<RenderTexture> second = RenderTexture::GetTemporary(24, 24, 0);
  // Taking a texture is what clears out idle ones; no explicit release is called between the two
  // checks.
  EXPECT_EQ(RenderTexture::releasedCount(), released + 1);
  // The test's own reference keeps the object alive, so it can still be asked after the pool has
  // freed its buffers.
  EXPECT_FALSE(old->IsCreated());
  EXPECT_TRUE(first->IsCreated());
  RenderTexture::ReleaseTemporary(second);
  RenderTexture::ReleaseUnusedTemporaries();
}

}  // namespace
}  // namespace engine
