#pragma once
// The view rendering's test fixture: a fresh engine (camera rendering off unless a test renders a
// camera itself), a view renderer on a 1440 x 1080 target with the overlay and image materials,
// started, and camera pictures made in the intake's form (RGB, rows bottom-up). Pixel helpers
// read the target counting rows from the top, as the PNG files have them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/tracking/CameraImageSubscriber.h"
#include "app/viewport/render/ViewportRenderer.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/render/RenderTexture.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave::test_support {

// A w x h picture filled with one colour, in the intake's form.
CameraImageItem MakePicture(std::int32_t width, std::int32_t height, engine::Color32 fill);
// Sets the picture pixel x from the left, y from the top.
void SetPicturePixel(CameraImageItem& picture, std::int32_t x, std::int32_t y, engine::Color32 colour);

// The target pixel x from the left, y from the top.
engine::Color32 PixelFromTop(const engine::Ref<engine::RenderTexture>& target, int x, int y);
// Byte-wise closeness of the colour channels of two colours (translucent overlays lower the
// target's alpha as they blend, so alpha is not compared).
bool Near(engine::Color32 a, engine::Color32 b, int tolerance);
std::string Describe(engine::Color32 c);

// The folder the pixel tests write their PNG files into (made when missing).
std::string RenderOutputDir();

class ViewRenderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A started view renderer whose camera (at the origin, looking along +z) draws into a new
  // width x height target.
  engine::Ref<ViewportRenderer> MakeRenderer(int width = 1440, int height = 1080);
  const engine::Ref<engine::RenderTexture>& Target() const { return renderer_->Camera->targetTexture(); }

  engine::test_support::RenderScope scope_;
  engine::LogCapture log_;
  engine::Ref<ViewportRenderer> renderer_;
};

}  // namespace appweave::test_support
