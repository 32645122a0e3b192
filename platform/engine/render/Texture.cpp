/*
 * Reads colours out of texel data at normalised coordinates and hands out content version numbers.
 * SamplePixels scales the coordinate to texels, lets WrapTexel bring each index into range, then
 * returns one texel or a blend of four. Texture::Sample is the same path with the texture's own
 * filter and wrap settings. The version counter is the only state shared here between textures.
 */
#include "platform/engine/render/Texture.h"

#include <atomic>
#include <cmath>

namespace engine {

namespace {

}  // namespace

int WrapTexel(int i, int n, TextureWrapMode wrap) {
  switch (wrap) {
    case TextureWrapMode::Clamp:
      return i < 0 ? 0 : (i >= n ? n - 1 : i);
    case TextureWrapMode::Mirror: {
      // One period is the row followed by its reflection: with n = 4, i = 5 gives 7 - 5 = 2, and i
      // = -1 becomes 7, then 0.
      const int period = 2 * n;
      int m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - 1 - m;
    }
    case TextureWrapMode::Repeat:
    default: {
      int m = i % n;
      // C++ % keeps the sign of the dividend, so with n = 4, i = -1 leaves -1 and needs n added to
      // become 3.
      return m < 0 ? m + n : m;
    }
  }
}

namespace {

int WrapIndex(int i, int n, TextureWrapMode wrap) { return WrapTexel(i, n, wrap); }

Color Fetch(const PixelView& view, int x, int y) { return TexelColor(view, x, y); }

// Keeps the float-to-int conversions below in range for any finite coordinate.
float Reduce(float t) {
  if (t > 1.0e6f || t < -1.0e6f) return t - std::floor(t);
  return t;
}

}  // namespace

int BytesPerPixel(TextureFormat format) {
  switch (format) {
    case TextureFormat::Alpha8:
    case TextureFormat::R8:
      return 1;
    case TextureFormat::RGB24:
      return 3;
    case TextureFormat::RGBA32:
    case TextureFormat::ARGB32:
      return 4;
  }
  return 0;
}

namespace {

// Atomic: textures may be made off the main thread (decoded images).
std::atomic<std::uint64_t> gLatestContentVersion{0};

}  // namespace

// fetch_add returns the old value, so the first version is 1. Relaxed order is enough for distinct
// numbers, but it does not publish any other data between threads.
std::uint64_t Texture::NextContentVersion() { return gLatestContentVersion.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint64_t Texture::latestContentVersion() { return gLatestContentVersion.load(std::memory_order_relaxed); }

Color Texture::Sample(Vector2 uv) const { return SamplePixels(SampleView(), uv, filterMode_, wrapMode_); }

Color SamplePixels(const PixelView& view, Vector2 uv, FilterMode filter, TextureWrapMode wrap) {
  // Must come before the int conversions below, which are undefined for NaN and infinity; such
  // input gives transparent black.
  if (view.empty() || !std::isfinite(uv.x) || !std::isfinite(uv.y)) return Color(0.0f, 0.0f, 0.0f, 0.0f);
  const float fx = Reduce(uv.x) * static_cast<float>(view.width);
  const float fy = Reduce(uv.y) * static_cast<float>(view.height);
  if (filter == FilterMode::Point) {
    const int x = WrapIndex(static_cast<int>(std::floor(fx)), view.width, wrap);
    const int y = WrapIndex(static_cast<int>(std::floor(fy)), view.height, wrap);
    return Fetch(view, x, y);
  }
  // Texel centres lie at half positions: with width 4 and u = 0.5, fx is 2 and sx 1.5, so texels 1
  // and 2 count half each.
  const float sx = fx - 0.5f;
  const float sy = fy - 0.5f;
  const float x0f = std::floor(sx);
  const float y0f = std::floor(sy);
  const float tx = sx - x0f;
  const float ty = sy - y0f;
  const int x0 = static_cast<int>(x0f);
  const int y0 = static_cast<int>(y0f);
  // Both neighbours are wrapped separately, so a blend can cross the edge: with Repeat, width 4
  // and u = 0, x0 is -1 and texels 3 and 0 are mixed.
  const int xa = WrapIndex(x0, view.width, wrap);
  const int xb = WrapIndex(x0 + 1, view.width, wrap);
  const int ya = WrapIndex(y0, view.height, wrap);
  const int yb = WrapIndex(y0 + 1, view.height, wrap);
  const Color bottom = Color::LerpUnclamped(Fetch(view, xa, ya), Fetch(view, xb, ya), tx);
  const Color top = Color::LerpUnclamped(Fetch(view, xa, yb), Fetch(view, xb, yb), tx);
  return Color::LerpUnclamped(bottom, top, ty);
}

}  // namespace engine
