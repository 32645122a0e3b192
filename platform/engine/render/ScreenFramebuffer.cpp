#include "platform/engine/render/ScreenFramebuffer.h"

#include "platform/engine/base/Screen.h"

namespace engine {

const Ref<RenderTexture>& ScreenFramebuffer::Get() {
  // The one screen of the process (main thread only).
  static Ref<RenderTexture> screen;
  const int w = Screen::width();
  const int h = Screen::height();
  if (!screen || screen->width() != w || screen->height() != h) {
    screen = RenderTexture::Create(w, h, 24);
    screen->SetName("Screen");
  }
  screen->Create();
  return screen;
}

}  // namespace engine
