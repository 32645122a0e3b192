/*
 * Checks that a capture combines the screen image with a UI panel, then shrinks and blurs the
 * result into a texture. The screen is filled with blue and the panel paints its left half red, so
 * the colour of a pixel tells which layer it came from. The second test runs the same capture as a
 * coroutine and checks when it happens.
 */
#include "app/avatar/BackdropCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"

namespace appweave {
namespace {

constexpr float kTolColour = 0.02f;

class BackdropCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(64, 32);
    // The cameras left a blue screen.
    const engine::Ref<engine::RenderTexture>& screen = engine::ScreenFramebuffer::Get();
    // The fill count has to match the resolution set above, 64 by 32, because the loop writes
    // straight into the buffer.
    std::fill_n(screen->colorBuffer(), 64 * 32, engine::Color32(0, 0, 255, 255));
  }
  void TearDown() override {
    engine::PlayerLoop::Reset();
    // The resolution is static state, so a common size is put back for tests that run later in the
    // same program.
    engine::Screen::SetResolution(1920, 1080);
  }
};

TEST_F(BackdropCaptureTest, ThePanelIsDrawnOverTheCameraImageThenShrunkAndBlurred) {
  engine::Panel panel;
  panel.SetScreenSize(64, 32);
  auto red = std::make_shared<engine::VisualElement>();
  red->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
  red->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(32));
  red->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(32));
  red->style().SetColor(engine::StyleProperty::BackgroundColor, engine::Color(1, 0, 0, 1));
  panel.visualTree().Add(red);

  auto capture = engine::GameObject::Create("page")->AddComponent<BackdropCapture>();
  // The capture holds a plain pointer to the local panel, so the panel must stay alive as long as
  // captures use it.
  capture->SourcePanel = &panel;
  capture->CaptureNow();
  ASSERT_TRUE(capture->texture);
  EXPECT_EQ(capture->texture->width(), 16);  // two halvings
  EXPECT_EQ(capture->texture->height(), 8);
  const engine::Color left = capture->texture->GetPixel(1, 4);
  const engine::Color right = capture->texture->GetPixel(14, 4);
  // The red half, 32 of 64 pixels, shrinks to columns 0 to 7. Column 8 is the first blue one, so
  // any red there comes from the blur, while columns 1 and 14 lie far enough from the edge to stay
  // pure.
  const engine::Color edge = capture->texture->GetPixel(8, 4);
  EXPECT_NEAR(left.r, 1.0f, kTolColour);
  EXPECT_NEAR(left.b, 0.0f, kTolColour);
  EXPECT_NEAR(right.r, 0.0f, kTolColour);
  EXPECT_NEAR(right.b, 1.0f, kTolColour);
  // Across the edge the blur mixes both.
  EXPECT_GT(edge.r, 0.1f);
  EXPECT_GT(edge.b, 0.1f);

  // Without a panel: the camera image alone.
  capture->SourcePanel = nullptr;
  capture->CaptureNow();
  // This pixel was red before. Blue now also shows that the first capture did not paint the panel
  // into the screen buffer.
  EXPECT_NEAR(capture->texture->GetPixel(1, 4).b, 1.0f, kTolColour);
}

TEST_F(BackdropCaptureTest, TheRoutineCapturesOnceAtTheEndOfTheFrame) {
  auto capture = engine::GameObject::Create("page")->AddComponent<BackdropCapture>();
  auto handle = capture->StartCoroutine(capture->CaptureRoutine());
  // Starting the coroutine must not capture yet; the texture appears only once a frame has run.
  EXPECT_FALSE(capture->texture);
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  EXPECT_TRUE(capture->texture);
  EXPECT_TRUE(handle.IsFinished());
}

}  // namespace
}  // namespace appweave
