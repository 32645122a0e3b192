/*
 * Runs a capture as a coroutine that suspends once, between borrowing a screen-sized texture and
 * copying the finished frame into it. The image then moves from screen to small, back and forth
 * between small and work for the filter passes, and from work into the component's texture. The
 * temporaries live in the coroutine's own frame, while the thumbnail and the filter material's
 * size properties are shared by captures that overlap.
 */
#include "app/viewport/capture/ThumbnailCapture.h"

#include <string>

#include "app/viewport/ViewportHelperValues.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenCapture.h"

namespace appweave {

namespace values = ViewportHelperValues;
using engine::Ref;
using engine::RenderTexture;

namespace {

// The three temporaries of one capture, returned to the pool in the order screen, small, work
// when the capture ends, fails or is stopped.
struct CaptureTextures {
  Ref<RenderTexture> screen;
  Ref<RenderTexture> small;
  Ref<RenderTexture> work;

  CaptureTextures() = default;
  CaptureTextures(const CaptureTextures&) = delete;
  CaptureTextures& operator=(const CaptureTextures&) = delete;
  ~CaptureTextures() { ReleaseAll(); }

  void ReleaseAll() {
    // The null test and the reset make a second call harmless: the routine releases explicitly,
    // and the destructor then finds nothing left to return.
    for (Ref<RenderTexture>* t : {&screen, &small, &work}) {
      if (t->get() != nullptr) RenderTexture::ReleaseTemporary(*t);
      t->reset();
    }
  }
};

// The owner is taken by value, so the coroutine frame keeps its own reference to the component
// across the wait.
engine::IEnumerator CaptureRoutine(Ref<ThumbnailCapture> owner) {
  CaptureTextures textures;
  textures.screen = RenderTexture::GetTemporary(engine::Screen::width(), engine::Screen::height(), 0);
  co_yield engine::WaitForEndOfFrame{};

  // The frame has been rendered.
  engine::ScreenCapture::CaptureScreenshotIntoRenderTexture(textures.screen);
  constexpr int width = ThumbnailCapture::kThumbnailWidth;
  const int height = ThumbnailCapture::ThumbnailHeight(engine::Screen::width(), engine::Screen::height());
  textures.small = RenderTexture::GetTemporary(width, height, 0);
  engine::Graphics::Blit(textures.screen, textures.small);
  textures.work = RenderTexture::GetTemporary(width, height, 0);

  const Ref<engine::Material> material = owner->filterMaterial;
  if (!material) {
    textures.ReleaseAll();
    throw engine::NullReferenceException(std::string(values::kThumbnailNoMaterialError));
  }
  material->SetInt(values::kThumbnailWidthProperty, width);
  material->SetInt(values::kThumbnailHeightProperty, height);
  // Without a filter pass the work texture would be read as it came from the pool.
  if (owner->iterations <= 0) engine::Graphics::Blit(textures.small, textures.work);
  // After each pass both textures hold the filtered image: small feeds the next pass and work is
  // what gets read back, so 5 iterations make 10 blits.
  for (int32_t i = 0; i < owner->iterations; ++i) {
    engine::Graphics::Blit(textures.small, textures.work, *material);
    engine::Graphics::Blit(textures.work, textures.small);
  }

  Ref<engine::Texture2D>& thumbnail = owner->thumbnail;
  if (!thumbnail || thumbnail->width() != width || thumbnail->height() != height) {
    if (thumbnail) engine::Object::Destroy(thumbnail);
    thumbnail = engine::Texture2D::Create(width, height, engine::TextureFormat::ARGB32, false);
  }
  // ReadPixels copies from the active render texture, so work must be active first. It is
  // deactivated again before it goes back to the pool.
  RenderTexture::SetActive(textures.work);
  thumbnail->ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  thumbnail->Apply();
  RenderTexture::SetActive({});
  textures.ReleaseAll();
}

}  // namespace

engine::IEnumerator ThumbnailCapture::Capture() { return CaptureRoutine(SelfAs<ThumbnailCapture>()); }

// The ceiling applies to the ratio and not to the product, so heights are multiples of 512: 1920 x
// 1080 gives ceil(0.5625) = 1 and 512, 1080 x 1920 gives ceil(1.78) = 2 and 1024.
int ThumbnailCapture::ThumbnailHeight(int screenWidth, int screenHeight) {
  return kThumbnailWidth *
         engine::Mathf::CeilToInt(static_cast<float>(screenHeight) / static_cast<float>(screenWidth));
}

void ThumbnailCapture::OnDestroy() {
  if (thumbnail) engine::Object::Destroy(thumbnail);
}

}  // namespace appweave
