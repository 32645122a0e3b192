#include "app/avatar/BackdropCapture.h"

#include <algorithm>
#include <vector>

#include "platform/engine/base/WaitForEndOfFrame.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/raster/RasterState.h"
#include "platform/engine/ui/UiRasterizer.h"

namespace appweave {

namespace {

// A temporary that samples clamped at its borders (a blur must not wrap one edge into the other).
engine::Ref<engine::RenderTexture> Temporary(int width, int height) {
  auto texture = engine::RenderTexture::GetTemporary(std::max(1, width), std::max(1, height));
  texture->SetWrapMode(engine::TextureWrapMode::Clamp);
  texture->SetFilterMode(engine::FilterMode::Bilinear);
  return texture;
}

// A temporary of half the source's size (at least one pixel), holding the source scaled down.
engine::Ref<engine::RenderTexture> Half(const engine::Ref<engine::RenderTexture>& source) {
  auto half = Temporary(source->width() / 2, source->height() / 2);
  engine::Graphics::Blit(source, half);
  return half;
}

}  // namespace

engine::IEnumerator BackdropCapture::CaptureRoutine() { return CaptureSteps(GetComponent<BackdropCapture>()); }

engine::IEnumerator BackdropCapture::CaptureSteps(engine::Ref<BackdropCapture> self) {
  co_yield engine::WaitForEndOfFrame{};
  if (self) self->CaptureNow();
}

void BackdropCapture::CaptureNow() {
  const engine::Ref<engine::RenderTexture>& screen = engine::ScreenFramebuffer::Get();
  auto picture = Temporary(screen->width(), screen->height());
  engine::Graphics::Blit(screen, picture);
  if (SourcePanel != nullptr) {
    if (!blend_) {
      // The panel's pixels over the camera image, by their alpha.
      blend_ = engine::Material::Create("Headless/UnlitTexture");
      blend_->SetInt("_SrcBlend", static_cast<int>(engine::BlendMode::SrcAlpha));
      blend_->SetInt("_DstBlend", static_cast<int>(engine::BlendMode::OneMinusSrcAlpha));
      blend_->SetInt("_ZTest", static_cast<int>(engine::CompareFunction::Always));
      blend_->SetInt("_ZWrite", 0);
      blend_->SetInt("_Cull", static_cast<int>(engine::CullMode::Off));
    }
    const engine::Ref<engine::Texture2D> ui = engine::UiRasterizer::RenderPanel(*SourcePanel);
    engine::Graphics::Blit(ui, picture, *blend_);
  }
  for (int i = 0; i < std::clamp(DownsampleSteps, 0, 8); ++i) {
    auto smaller = Half(picture);
    engine::RenderTexture::ReleaseTemporary(picture);
    picture = smaller;
  }
  for (int i = 0; i < std::max(0, BlurPasses); ++i) {
    // Down to half and bilinearly back up: a cheap low-pass that spreads each pixel.
    auto half = Half(picture);
    engine::Graphics::Blit(half, picture);
    engine::RenderTexture::ReleaseTemporary(half);
  }
  const int width = picture->width();
  const int height = picture->height();
  const engine::Color32* pixels = picture->colorBuffer();
  if (!texture || texture->width() != width || texture->height() != height) texture = engine::Texture2D::Create(width, height);
  texture->SetPixels32(std::span<const engine::Color32>(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
  texture->Apply();
  engine::RenderTexture::ReleaseTemporary(picture);
  engine::RenderTexture::SetActive({});
}

}  // namespace appweave
