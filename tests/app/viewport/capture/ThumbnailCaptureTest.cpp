#include "app/viewport/capture/ThumbnailCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "app/viewport/capture/ThumbnailFilter.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color32;
using engine::Ref;
using engine::RenderTexture;

const Color32 kRed(255, 0, 0, 255);
const Color32 kBlack(0, 0, 0, 255);

class ThumbnailCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture_ = engine::GameObject::Create("thumbnails")->AddComponent<ThumbnailCapture>();
    capture_->filterMaterial = ThumbnailFilter::CreateMaterial();
    // One filter pass where the number of passes is not what a test looks at (the CPU renderer
    // takes a while over 512 x 512 pixels).
    capture_->iterations = 1;
  }

  static void SetScreen(int width, int height, Color32 fill) {
    engine::Screen::SetResolution(width, height);
    const Ref<RenderTexture>& screen = engine::ScreenFramebuffer::Get();
    std::fill_n(screen->colorBuffer(), static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  }

  // Runs one capture by hand: the first step, then the screen is drawn (draw), then the step
  // after the end of the frame.
  template <class Draw>
  void RunCapture(Draw&& draw) {
    engine::IEnumerator routine = capture_->Capture();
    ASSERT_TRUE(routine.MoveNext());
    ASSERT_TRUE(std::holds_alternative<engine::WaitForEndOfFrame>(routine.Current().value()));
    draw();
    ASSERT_FALSE(routine.MoveNext());
  }
  void RunCapture() {
    RunCapture([] {});
  }

  // Colour buffers alive now (the screen's and the pool's) once the pool dropped what is free.
  static int64_t LiveBuffers() {
    RenderTexture::ReleaseUnusedTemporaries();
    return RenderTexture::createdCount() - RenderTexture::releasedCount();
  }

  engine::test_support::RenderScope scope_;
  Ref<ThumbnailCapture> capture_;
};

TEST_F(ThumbnailCaptureTest, TheThumbnailIs512WideAndAWholeMultipleOf512High) {
  struct Case {
    int screenWidth, screenHeight, height;
  };
  const Case cases[] = {{1920, 1080, 512}, {1000, 1000, 512}, {1080, 1920, 1024}, {1000, 1001, 1024}, {1000, 2001, 1536}};
  for (const Case& c : cases) {
    EXPECT_EQ(ThumbnailCapture::ThumbnailHeight(c.screenWidth, c.screenHeight), c.height);
    SetScreen(c.screenWidth, c.screenHeight, kRed);
    RunCapture();
    ASSERT_TRUE(capture_->thumbnail);
    EXPECT_EQ(capture_->thumbnail->width(), 512) << c.screenWidth << " x " << c.screenHeight;
    EXPECT_EQ(capture_->thumbnail->height(), c.height) << c.screenWidth << " x " << c.screenHeight;
  }
}

TEST_F(ThumbnailCaptureTest, ARedScreenGivesARedReadableThumbnail) {
  capture_->iterations = 5;
  SetScreen(1920, 1080, kBlack);
  RunCapture([] { SetScreen(1920, 1080, kRed); });  // what counts is the screen at the end of the frame
  ASSERT_TRUE(capture_->thumbnail);
  EXPECT_EQ(capture_->thumbnail->format(), engine::TextureFormat::ARGB32);
  const std::vector<Color32> pixels = capture_->thumbnail->GetPixels32();
  ASSERT_EQ(pixels.size(), 512u * 512u);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kRed), static_cast<std::ptrdiff_t>(pixels.size()));
}

TEST_F(ThumbnailCaptureTest, TheTextureIsReusedWhileTheSizeFitsAndReplacedWhenItChanges) {
  SetScreen(1920, 1080, kRed);
  RunCapture();
  const Ref<engine::Texture2D> first = capture_->thumbnail;
  SetScreen(1280, 720, kRed);
  RunCapture();
  EXPECT_EQ(capture_->thumbnail.get(), first.get());

  SetScreen(1080, 1920, kRed);
  RunCapture();
  EXPECT_NE(capture_->thumbnail.get(), first.get());
  EXPECT_EQ(capture_->thumbnail->height(), 1024);
  engine::PlayerLoop::RunFrame(1.0 / 60.0);  // the old texture goes at the end of the frame
  EXPECT_FALSE(first);
  EXPECT_TRUE(capture_->thumbnail);
}

// Render-target switches of one capture, from the GL call log: the scaled copy into the small
// texture, then per repetition the filter into the work texture and the copy back.
std::vector<std::string> CaptureTargets(const engine::GLCall* begin, const engine::GLCall* end) {
  std::vector<std::string> names;
  for (const engine::GLCall* c = begin; c != end; ++c) {
    if (c->kind == engine::GLCall::Kind::RenderTarget) names.push_back(c->name);
  }
  return names;
}

TEST_F(ThumbnailCaptureTest, EachRepetitionFiltersIntoTheWorkTextureAndCopiesBack) {
  for (const int iterations : {5, 1, 0, -2}) {
    capture_->iterations = iterations;
    SetScreen(1920, 1080, kRed);
    RenderTexture::ReleaseUnusedTemporaries();  // a fresh (transparent) work texture each round
    engine::GL::SetCallLog(true);
    RunCapture();
    const auto& log = engine::GL::callLog();
    const std::vector<std::string> targets = CaptureTargets(log.data(), log.data() + log.size());
    engine::GL::SetCallLog(false);
    engine::GL::ClearCallLog();

    const int passes = std::max(iterations, 0);
    // The scaled copy, then two switches a pass; without passes the copy into the work texture.
    const size_t switches = passes > 0 ? 1u + 2u * static_cast<size_t>(passes) : 2u;
    ASSERT_EQ(targets.size(), switches) << iterations;
    const std::string& small = targets[0];
    const std::string& work = targets[1];
    EXPECT_NE(small, work);
    for (size_t i = 0; i < targets.size(); ++i) {
      EXPECT_EQ(targets[i], i % 2 == 0 ? small : work) << "iterations " << iterations << ", switch " << i;
    }
    // Without repetitions the scaled screen was copied into the work texture before reading it.
    EXPECT_EQ(capture_->thumbnail->GetPixel(256, 256), engine::Color(1.0f, 0.0f, 0.0f, 1.0f)) << iterations;
  }
}

TEST_F(ThumbnailCaptureTest, TheFilterIsAThreeByThreeBoxBlur) {
  // A 512 x 512 screen is copied 1:1; one white pixel spreads over its 3 x 3 block at 255 / 9.
  capture_->iterations = 1;
  SetScreen(512, 512, kBlack);
  engine::ScreenFramebuffer::Get()->colorBuffer()[100 * 512 + 100] = Color32(255, 255, 255, 255);
  RunCapture();
  const Ref<engine::Texture2D>& t = capture_->thumbnail;
  const auto grey = [&](int x, int y) { return t->GetPixels32()[static_cast<size_t>(y * 512 + x)]; };
  for (int y = 98; y <= 102; ++y) {
    for (int x = 98; x <= 102; ++x) {
      const bool inBlock = std::abs(x - 100) <= 1 && std::abs(y - 100) <= 1;
      const uint8_t level = inBlock ? 28 : 0;
      EXPECT_EQ(grey(x, y), Color32(level, level, level, 255)) << x << ", " << y;
    }
  }
  EXPECT_EQ(capture_->filterMaterial->GetInt("_TargetWidth"), 512);
  EXPECT_EQ(capture_->filterMaterial->GetInt("_TargetHeight"), 512);
}

TEST_F(ThumbnailCaptureTest, TemporariesGoBackToThePoolAfterACapture) {
  SetScreen(1920, 1080, kRed);
  const int64_t before = LiveBuffers();
  RunCapture();
  EXPECT_EQ(LiveBuffers(), before);
  EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST_F(ThumbnailCaptureTest, WithoutAFilterMaterialTheCaptureFailsAfterReleasingItsTemporaries) {
  SetScreen(1920, 1080, kRed);
  RunCapture();
  const Ref<engine::Texture2D> kept = capture_->thumbnail;
  capture_->filterMaterial = {};
  const int64_t before = LiveBuffers();

  engine::IEnumerator routine = capture_->Capture();
  ASSERT_TRUE(routine.MoveNext());
  EXPECT_THROW(routine.MoveNext(), engine::NullReferenceException);
  EXPECT_EQ(LiveBuffers(), before);
  EXPECT_EQ(capture_->thumbnail.get(), kept.get());
  EXPECT_TRUE(kept);
}

TEST_F(ThumbnailCaptureTest, AStoppedCaptureReturnsItsScreenTexture) {
  SetScreen(1920, 1080, kRed);
  const Ref<RenderTexture> pooled = RenderTexture::GetTemporary(1920, 1080, 0);
  RenderTexture::ReleaseTemporary(pooled);
  {
    engine::IEnumerator routine = capture_->Capture();
    ASSERT_TRUE(routine.MoveNext());
    const Ref<RenderTexture> other = RenderTexture::GetTemporary(1920, 1080, 0);
    EXPECT_NE(other.get(), pooled.get()) << "the waiting capture holds the pooled texture";
    RenderTexture::ReleaseTemporary(other);
  }
  const Ref<RenderTexture> again = RenderTexture::GetTemporary(1920, 1080, 0);
  EXPECT_EQ(again.get(), pooled.get());
  RenderTexture::ReleaseTemporary(again);
}

TEST_F(ThumbnailCaptureTest, AsACoroutineTheCaptureEndsAfterTheFrameWasRendered) {
  SetScreen(1920, 1080, kRed);
  capture_->StartCoroutine(capture_->Capture());
  EXPECT_FALSE(capture_->thumbnail);
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  ASSERT_TRUE(capture_->thumbnail);
  EXPECT_EQ(capture_->thumbnail->height(), 512);
}

}  // namespace
}  // namespace appweave
