/*
 * Keeps the window's cursor in step with the engine's Cursor by comparing call counts. After a new
 * call, Update copies the texture's pixels top row first, wraps them in an SDL surface and makes a
 * colour cursor from it; a missing texture or a failure on the way leads to ShowArrow. Both SDL
 * cursors are owned here.
 */
#include "platform/engine/display/WindowCursor.h"

#include <SDL_mouse.h>
#include <SDL_surface.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/Cursor.h"

namespace engine {

WindowCursor::~WindowCursor() {
  if (custom_ != nullptr) SDL_FreeCursor(custom_);
  if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
}

// The arrow is made on first need and then kept; it is set before the custom cursor is freed, so
// the one on show is not pulled away.
void WindowCursor::ShowArrow() {
  if (arrow_ == nullptr) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (arrow_ != nullptr) SDL_SetCursor(arrow_);
  if (custom_ != nullptr) {
    SDL_FreeCursor(custom_);
    custom_ = nullptr;
  }
}

void WindowCursor::Update() {
  if (Cursor::setCount() == shownCount_) return;
  // Recorded before anything can fail, so a bad texture is warned about once per SetCursor call,
  // not every frame.
  shownCount_ = Cursor::setCount();
  const Ref<Texture2D>& texture = Cursor::texture();
  if (!texture) {
    ShowArrow();
    return;
  }
  const int width = texture->width(), height = texture->height();
  // What drawing samples (after Apply), or the pixel data of a texture never applied.
  const PixelView view = texture->SampleView();
  // Declared out here because source may point into it until the rows are copied.
  std::vector<Color32> pixels;
  if (view.empty() && texture->isReadable()) pixels = texture->GetPixels32();
  const Color32* source = !view.empty() ? view.pixels : pixels.empty() ? nullptr : pixels.data();
  if (source == nullptr || width > kMaxSide || height > kMaxSide) {
    Debug::LogWarning("display: the cursor texture cannot be shown (nothing to read, or over " +
                      std::to_string(kMaxSide) + " pixels a side); showing the arrow");
    ShowArrow();
    return;
  }
  // SDL wants rows from the top; the texture's start at the bottom.
  std::vector<Color32> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::copy_n(source + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width), width,
                rows.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  // The surface borrows the pixels of rows without copying, so rows must outlive it.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    Debug::LogWarning(std::string("display: cannot make the cursor: ") + SDL_GetError());
    ShowArrow();
    return;
  }
  // The hotspot is in pixels from the top-left; SDL needs it inside the image.
  const Vector2 hotspot = Cursor::hotspot();
  // On a side of 32, 40 becomes 31 and -5 becomes 0, as does NaN.
  const auto inside = [](float v, int side) {
    return std::isfinite(v) ? std::clamp(static_cast<int>(std::lround(v)), 0, side - 1) : 0;
  };
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, inside(hotspot.x, width), inside(hotspot.y, height));
  SDL_FreeSurface(surface);
  if (cursor == nullptr) {
    Debug::LogWarning(std::string("display: cannot make the cursor: ") + SDL_GetError());
    ShowArrow();
    return;
  }
  SDL_SetCursor(cursor);
  if (custom_ != nullptr) SDL_FreeCursor(custom_);
  custom_ = cursor;
}

}  // namespace engine
