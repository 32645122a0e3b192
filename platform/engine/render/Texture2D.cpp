/*
 * Keeps two sets of pixels: data_, in the texture's own format, which the setters, ReadPixels and
 * LoadImage write, and uploaded_, the Color32 copy that SampleView hands to drawing. Only Apply
 * converts the first into the second, so an edit stays unseen by drawing until Apply runs.
 * Construction, Reinitialize and LoadImage all go through Resize, which zeroes data_ and empties
 * uploaded_. Decode and Encode translate single pixels between the format and Color32, and the
 * getters and PNG writers read data_ through Decode.
 */
#include "platform/engine/render/Texture2D.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/PngEncoder.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/TextureLimits.h"
#include "platform/engine/render/raster/TileRunner.h"

namespace engine {

namespace {

// The factors are widened before they are multiplied. At the side cap a four-byte format needs
// 16,384 × 16,384 × 4 = 2^30 bytes.
size_t DataBytes(int width, int height, TextureFormat format) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(BytesPerPixel(format));
}

// An unknown code has 0 bytes per pixel, which would leave data_ empty while Decode and Encode
// still index it, so Resize refuses it here.
void CheckFormat(TextureFormat format) {
  if (BytesPerPixel(format) == 0) {
    throw ArgumentException("Texture2D: unsupported texture format " + std::to_string(static_cast<int>(format)));
  }
}

Ref<Texture2D> MakeFilled(Color32 c) {
  Ref<Texture2D> t = Texture2D::Create(4, 4, TextureFormat::RGBA32, false);
  // 16 is 4 × 4; SetPixels32 throws on a different count.
  std::vector<Color32> px(16, c);
  t->SetPixels32(px);
  // Without this step uploaded_ stays empty and there is nothing to sample.
  t->Apply();
  return t;
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool /*mipChain*/) {
  Resize(width, height, format, "Texture2D");
}

void Texture2D::Resize(int width, int height, TextureFormat format, const char* what) {
  // Both checks throw before a member changes, which is what leaves the texture intact when a size
  // or format is refused.
  internal::CheckTextureSize(width, height, what);
  CheckFormat(format);
  width_ = width;
  height_ = height;
  format_ = format;
  data_.assign(DataBytes(width, height, format), 0);
  // The old copy no longer matches width_ and height_, so sampling gets an empty view until the
  // next Apply.
  uploaded_.clear();
  MarkContentChanged();
}

Ref<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
  return Ref<Texture2D>(std::make_shared<Texture2D>(width, height, format, mipChain));
}

const Ref<Texture2D>& Texture2D::blackTexture() {
  // Made on the first call and then kept, so all callers share one texture and a change to it
  // would reach each of them.
  static const Ref<Texture2D> texture = MakeFilled(Color32(0, 0, 0, 255));
  return texture;
}

const Ref<Texture2D>& Texture2D::whiteTexture() {
  static const Ref<Texture2D> texture = MakeFilled(Color32(255, 255, 255, 255));
  return texture;
}

// Channels the format lacks are filled in: Alpha8 gives zero colour, R8 gives zero green and blue,
// and formats without alpha read as opaque.
Color32 Texture2D::Decode(size_t i) const {
  const uint8_t* p = data_.data() + i * static_cast<size_t>(BytesPerPixel(format_));
  switch (format_) {
    case TextureFormat::Alpha8:
      return {0, 0, 0, p[0]};
    case TextureFormat::R8:
      return {p[0], 0, 0, 255};
    case TextureFormat::RGB24:
      return {p[0], p[1], p[2], 255};
    case TextureFormat::RGBA32:
      return {p[0], p[1], p[2], p[3]};
    case TextureFormat::ARGB32:
      return {p[1], p[2], p[3], p[0]};
  }
  return {};
}

// Channels the format cannot hold are dropped, so a pixel may read back changed: (10, 20, 30, 40)
// written to R8 decodes as (10, 0, 0, 255).
void Texture2D::Encode(size_t i, Color32 c) {
  uint8_t* p = data_.data() + i * static_cast<size_t>(BytesPerPixel(format_));
  switch (format_) {
    case TextureFormat::Alpha8:
      p[0] = c.a;
      break;
    case TextureFormat::R8:
      p[0] = c.r;
      break;
    case TextureFormat::RGB24:
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
      break;
    case TextureFormat::RGBA32:
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      break;
    case TextureFormat::ARGB32:
      p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
      break;
  }
}

void Texture2D::SetPixelData(std::span<const uint8_t> data, int mipLevel, int sourceDataStartIndex) {
  if (mipLevel != 0) throw ArgumentException("Texture2D.SetPixelData: mip level " + std::to_string(mipLevel) + " does not exist");
  const int64_t need = static_cast<int64_t>(data_.size());
  const int64_t start = sourceDataStartIndex;
  if (start < 0 || start + need > static_cast<int64_t>(data.size())) {
    throw std::out_of_range("Texture2D.SetPixelData: " + std::to_string(data.size()) + " bytes from index " +
                            std::to_string(start) + " are fewer than the " + std::to_string(need) + " the texture needs");
  }
  // A camera picture is megabytes: copied in chunks through the rasteriser's tile runner.
  struct Job {
    const uint8_t* source;
    uint8_t* out;
    size_t size;
  };
  static constexpr size_t kChunk = size_t{1} << 18;
  // The job lives on this stack frame, so the runner has to finish its chunks before it returns. A
  // 1920 × 1080 RGB24 picture is 6,220,800 bytes: 24 chunks of up to 262,144, the last copying the
  // remaining 191,488.
  Job job{data.data() + start, data_.data(), static_cast<size_t>(need)};
  const auto chunk = [](void* context, int index) {
    const Job& j = *static_cast<const Job*>(context);
    const size_t from = static_cast<size_t>(index) * kChunk;
    std::memcpy(j.out + from, j.source + from, std::min(kChunk, j.size - from));
  };
  if (job.size > 0) raster::GetTileRunner()(static_cast<int>((job.size + kChunk - 1) / kChunk), &job, chunk);
}

void Texture2D::SetPixel(int x, int y, Color color) {
  // Resize guarantees sides of at least 1, so the clamp bounds are in order. In a texture 4 wide,
  // (1, 2) becomes index 2 × 4 + 1 = 9, and x = -3 lands in column 0.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  Encode(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x), Color32(color));
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return Color(Decode(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Decodes the whole texture on each call, so many lookups are costly. The blend is bilinear
  // whatever filterMode says, but the wrap mode is respected.
  const std::vector<Color32> px = GetPixels32();
  return SamplePixels({px.data(), width_, height_}, {u, v}, FilterMode::Bilinear, wrapMode());
}

std::vector<Color32> Texture2D::GetPixels32() const {
  std::vector<Color32> out(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (size_t i = 0; i < out.size(); ++i) out[i] = Decode(i);
  return out;
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  if (pixels.size() != count) {
    throw ArgumentException("Texture2D.SetPixels32: " + std::to_string(pixels.size()) + " pixels for a texture of " +
                            std::to_string(count));
  }
  for (size_t i = 0; i < count; ++i) Encode(i, pixels[i]);
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  uploaded_.resize(count);
  const uint8_t* p = data_.data();
  // The two camera-image formats get straight loops (RGB in bands of rows through the
  // rasteriser's tile runner); the rest go through Decode.
  if (format_ == TextureFormat::RGB24) {
    struct Job {
      const uint8_t* source;
      Color32* out;
      size_t width, height;
    };
    Job job{p, uploaded_.data(), static_cast<size_t>(width_), static_cast<size_t>(height_)};
    constexpr size_t kBandRows = 64;
    const auto band = [](void* context, int index) {
      const Job& j = *static_cast<const Job*>(context);
      // The minimum trims the last band: 100 rows make two bands, rows 0 to 63 and rows 64 to 99.
      // Bands write separate ranges of out, so their order does not matter.
      const size_t end = std::min(j.height, (static_cast<size_t>(index) + 1) * kBandRows) * j.width;
      const uint8_t* q = j.source + static_cast<size_t>(index) * kBandRows * j.width * 3;
      size_t i = static_cast<size_t>(index) * kBandRows * j.width;
      if constexpr (std::endian::native == std::endian::little) {
        // Four bytes read at once (the fourth, the next pixel's red, replaced by the opaque alpha);
        // the buffer's last pixel has no fourth byte and is left to the loop below.
        const size_t wideEnd = std::min(end, j.width * j.height - 1);
        // For a 2 × 1 texture wideEnd is 1: pixel 0 reads bytes 0 to 3, and pixel 1, whose
        // four-byte read would run past the 6 bytes, is left over.
        for (; i < wideEnd; ++i, q += 3) {
          std::uint32_t texel;
          std::memcpy(&texel, q, sizeof texel);
          texel |= 0xFF000000u;
          std::memcpy(static_cast<void*>(j.out + i), &texel, sizeof texel);
        }
      }
      // Carries on from where i and q stand, so it handles just the final pixel after the wide
      // loop, or the whole band on a big-endian machine.
      for (; i < end; ++i, q += 3) j.out[i] = Color32(q[0], q[1], q[2], 255);
    };
    raster::GetTileRunner()(static_cast<int>((job.height + kBandRows - 1) / kBandRows), &job, band);
  } else if (format_ == TextureFormat::RGBA32) {
    // The RGBA32 byte order r g b a is taken to be Color32's own memory layout, so a change to
    // that struct would break this copy.
    std::memcpy(uploaded_.data(), p, count * sizeof(Color32));
  } else {
    for (size_t i = 0; i < count; ++i) uploaded_[i] = Decode(i);
  }
  if (makeNoLongerReadable) readable_ = false;
  // Comes after the pixels are in place and gives cached copies a new number to notice.
  MarkContentChanged();
}

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, format_, false); }

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool /*hasMipMap*/) {
  Resize(width, height, format, "Texture2D.Reinitialize");
  return true;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool /*recalculateMipMaps*/) {
  const PixelView src = RenderTexture::ActiveView();
  if (src.empty()) return;
  const float fx = source.x, fy = source.y, fw = source.width, fh = source.height;
  // A NaN would pass through std::clamp unchanged, and converting it to an integer is undefined,
  // so such rectangles are dropped first.
  if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(fw) || !std::isfinite(fh)) return;
  // Clamp in float before converting so no conversion can overflow.
  const auto toInt = [](float v) { return static_cast<int64_t>(std::clamp(v, -1.0e9f, 1.0e9f)); };
  // Fractions are cut towards zero (2.7 becomes 2). A zero or negative width or height copies
  // nothing, because the loops never start.
  const int64_t sx = toInt(fx), sy = toInt(fy), w = toInt(fw), h = toInt(fh);
  for (int64_t row = 0; row < h; ++row) {
    const int64_t ys = sy + row, yd = destY + row;
    if (ys < 0 || ys >= src.height || yd < 0 || yd >= height_) continue;
    for (int64_t col = 0; col < w; ++col) {
      // With sx = 0, w = 4 and destX = -2, columns 0 and 1 fall outside and are skipped, while
      // columns 2 and 3 land in 0 and 1.
      const int64_t xs = sx + col, xd = destX + col;
      if (xs < 0 || xs >= src.width || xd < 0 || xd >= width_) continue;
      Encode(static_cast<size_t>(yd * width_ + xd), src.pixels[static_cast<size_t>(ys * src.width + xs)]);
    }
  }
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, bool markNonReadable) {
  // The byte cap also keeps the size within int, the length type the decoder takes.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(internal::kMaxBufferBytes)) return false;
  const auto* data = bytes.data();
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The header first: refuse sizes over the cap before the decoder allocates anything.
  if (stbi_info_from_memory(data, length, &w, &h, &channels) == 0) return false;
  if (w < 1 || h < 1 || w > internal::kMaxTextureSide || h > internal::kMaxTextureSide) return false;
  // Two channels mean grey with alpha and four mean RGBA. Plain grey images are expanded to three
  // channels.
  const bool alpha = channels == 2 || channels == 4;
  const int wanted = alpha ? 4 : 3;
  // Decoded rows come top row first; the texture's row 0 is the bottom.
  stbi_set_flip_vertically_on_load_thread(1);
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &w, &h, &channels, wanted),
                                                   stbi_image_free);
  // The flip setting belongs to the thread and outlasts the call, so it is put back for later
  // decodes on this thread.
  stbi_set_flip_vertically_on_load_thread(0);
  // The decoder has written w and h again, so they are checked again. Up to here the texture is
  // untouched, which lets each failure return without undoing anything.
  if (!pixels || w < 1 || h < 1 || w > internal::kMaxTextureSide || h > internal::kMaxTextureSide) return false;
  Reinitialize(w, h, alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24, false);
  // Reinitialize has sized data_ to w × h × wanted bytes, the same as the decoded buffer.
  std::copy_n(pixels.get(), data_.size(), data_.begin());
  Apply(false, markNonReadable);
  return true;
}

std::string Texture2D::EncodeToPNG() const {
  // Reads data_, so edits not yet applied are included in the PNG.
  const std::vector<Color32> px = GetPixels32();
  return PngEncoder::Encode({px.data(), width_, height_});
}

void Texture2D::WritePng(const std::string& path) const {
  const std::vector<Color32> px = GetPixels32();
  PngEncoder::WriteFile(path, {px.data(), width_, height_});
}

PixelView Texture2D::SampleView() const {
  // The view points into uploaded_ and owns nothing, so it must not be kept across a resize or the
  // texture's destruction.
  if (uploaded_.empty()) return {};
  return {uploaded_.data(), width_, height_};
}

}  // namespace engine
