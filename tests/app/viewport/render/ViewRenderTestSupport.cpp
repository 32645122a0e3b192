/*
 * Makes the camera pictures, pixel readers and started renderer that the view rendering tests work
 * with. SetUp puts the shared AppState values and the pose conversion into a known state before it
 * makes the renderer, and TearDown sets them again so that a test's changes don't reach the next
 * one. Pictures and the target both store their bottom row first, so the helpers that count y from
 * the top flip it.
 */
#include "tests/app/viewport/render/ViewRenderTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/core/AppState.h"
#include "app/viewport/render/ViewportRenderShaders.h"
#include "app/viewport/seams/CameraRecordPose.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave::test_support {

CameraImageItem MakePicture(std::int32_t width, std::int32_t height, engine::Color32 fill) {
  CameraImageItem item;
  item.DecodedImage.Width = width;
  item.DecodedImage.Height = height;
  // Three bytes a pixel; the sides are widened before they are multiplied, so the product is not
  // formed in 32-bit signed arithmetic. The fill's alpha has no place in this layout and is
  // dropped.
  auto buffer = std::make_shared<std::vector<std::uint8_t>>(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < buffer->size(); i += 3) {
    (*buffer)[i] = fill.r, (*buffer)[i + 1] = fill.g, (*buffer)[i + 2] = fill.b;
  }
  item.DecodedImage.Buffer = std::move(buffer);
  return item;
}

void SetPicturePixel(CameraImageItem& picture, std::int32_t x, std::int32_t y, engine::Color32 colour) {
  // Rows arrive bottom-up: the picture's top row is the buffer's last.
  const FrameBufferLease& lease = picture.DecodedImage;
  // In a 16 x 12 picture (0, 0) gives (11 * 16 + 0) * 3 = 528, the start of the last stored row,
  // and (15, 11) gives 45, the last pixel of the first. Neither x nor y is checked against the
  // picture's size.
  const size_t at = (static_cast<size_t>(lease.Height - 1 - y) * static_cast<size_t>(lease.Width) + static_cast<size_t>(x)) * 3;
  (*lease.Buffer)[at] = colour.r, (*lease.Buffer)[at + 1] = colour.g, (*lease.Buffer)[at + 2] = colour.b;
}

engine::Color32 PixelFromTop(const engine::Ref<engine::RenderTexture>& target, int x, int y) {
  const engine::PixelView view = target->SampleView();
  return view.pixels[static_cast<size_t>(view.height - 1 - y) * static_cast<size_t>(view.width) + static_cast<size_t>(x)];
}

bool Near(engine::Color32 a, engine::Color32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(engine::Color32 c) {
  std::ostringstream out;
  out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
  return out.str();
}

std::string RenderOutputDir() {
  const std::string dir = std::string(VIEWPORT_TEST_OUTPUT_DIR) + "/render";
  std::filesystem::create_directories(dir);
  return dir;
}

void ViewRenderFixture::SetUp() {
  engine::RenderPipeline::SetCameraRenderingEnabled(false);
  AppState::RenderParamA = 0.0f;
  // With offset 0 and gain 1 a picture's colours reach the target unscaled, so tests can compare
  // them exactly.
  AppState::RenderParamB = 1.0f;
  AppState::HighlightContours = false;
  AppState::ShowRawPose = false;
  CameraRecordPose::Install({});
  renderer_ = MakeRenderer();
}

void ViewRenderFixture::TearDown() {
  AppState::RenderParamA = 0.0f;
  AppState::RenderParamB = 0.8f;
  AppState::HighlightContours = false;
  AppState::ShowRawPose = false;
  CameraRecordPose::Install({});
}

engine::Ref<ViewportRenderer> ViewRenderFixture::MakeRenderer(int width, int height) {
  const engine::Ref<engine::GameObject> object = engine::GameObject::Create("View");
  object->AddComponent<engine::Camera>()->SetTargetTexture(engine::RenderTexture::Create(width, height, 24));
  const engine::Ref<ViewportRenderer> renderer = object->AddComponent<ViewportRenderer>();
  renderer->OverlayMaterial = ViewportRenderShaders::CreateOverlayMaterial();
  renderer->ImageMaterial = ViewportRenderShaders::CreateImageMaterial();
  // The first frame starts the component, which then takes its camera and copies its materials, so
  // both have to be in place before this call.
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  return renderer;
}

}  // namespace appweave::test_support
