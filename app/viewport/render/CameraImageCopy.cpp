/*
 * Resamples a picture bilinearly to the size of a render texture and applies a gain and an offset
 * to its colours. Copy works out the column and row taps and a table of 256 output levels once,
 * keeps them in members and hands bands of rows to the tile runner. CopyBand only reads those
 * members and writes its own target rows and its own part of the blend buffer, which lets bands
 * run at once. One object therefore serves one copy at a time, and the picture and target must
 * stay alive while the bands run.
 */
#include "app/viewport/render/CameraImageCopy.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/render/raster/TileRunner.h"

namespace appweave {

namespace {

constexpr int kBandRows = 32;
constexpr std::int32_t kOne = 256;

// Bilinear taps with clamped edges for count outputs over size texels: output i samples at
// texel coordinate (i + 0.5) x size / count - 0.5.
void MakeTaps(std::vector<CameraImageCopy::Tap>& taps, int count, int size) {
  taps.resize(static_cast<size_t>(count));
  const float scale = static_cast<float>(size) / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const float f = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
    const float whole = std::floor(f);
    const auto first = static_cast<std::int32_t>(whole);
    auto& tap = taps[static_cast<size_t>(i)];
    // Clamping both taps repeats the edge texel. Going from 2 texels to 4 outputs, output 0 falls
    // at -0.25, so both taps become texel 0 and the weight of 192 changes nothing.
    tap.a = std::clamp(first, 0, size - 1);
    tap.b = std::clamp(first + 1, 0, size - 1);
    // Rounding can give the full 256, which takes the second texel alone, so the range is 0 to 256
    // and would not fit a byte.
    tap.weight = static_cast<std::int32_t>(std::lround((f - whole) * static_cast<float>(kOne)));
  }
}

}  // namespace

void CameraImageCopy::CopyBand(void* context, int band) {
  CameraImageCopy& self = *static_cast<CameraImageCopy*>(context);
  const int rowEnd = std::min(self.targetHeight_, (band + 1) * kBandRows);
  const size_t pictureWidth = static_cast<size_t>(self.picture_.width);
  const std::array<std::uint8_t, 256>& levels = self.levels_;
  // This band's own row of vertically blended texels (bands may run at once).
  engine::Color32* blended = self.blended_.data() + static_cast<size_t>(band) * pictureWidth;
  for (int y = band * kBandRows; y < rowEnd; ++y) {
    const Tap row = self.rows_[static_cast<size_t>(y)];
    const engine::Color32* source = self.picture_.pixels + static_cast<size_t>(row.a) * pictureWidth;
    if (row.weight != 0) {
      // Rows first (weights in 1/256, rounded), so each output pixel blends at most two texels.
      const engine::Color32* above = self.picture_.pixels + static_cast<size_t>(row.b) * pictureWidth;
      const std::int32_t w = row.weight;
      const auto lerp = [w](std::int32_t p, std::int32_t q) {
        // Adding half of 256 before the shift rounds to nearest: 10 and 20 at weight 64 give 3328
        // >> 8 = 13. The largest result is 255, so the cast loses nothing.
        return static_cast<std::uint8_t>((p * (kOne - w) + q * w + kOne / 2) >> 8);
      };
      for (size_t i = 0; i < pictureWidth; ++i) {
        blended[i] = engine::Color32(lerp(source[i].r, above[i].r), lerp(source[i].g, above[i].g),
                                     lerp(source[i].b, above[i].b), 255);
      }
      // A row of weight 0 skips this and reads the picture directly.
      source = blended;
    }
    engine::Color32* out = self.target_ + static_cast<size_t>(y) * static_cast<size_t>(self.targetWidth_);
    if (self.sameColumns_) {
      for (int x = 0; x < self.targetWidth_; ++x) {
        const engine::Color32 p = source[x];
        out[x] = engine::Color32(levels[p.r], levels[p.g], levels[p.b], 255);
      }
      continue;
    }
    for (int x = 0; x < self.targetWidth_; ++x) {
      const Tap column = self.columns_[static_cast<size_t>(x)];
      const engine::Color32 p = source[column.a];
      if (column.weight == 0) {
        out[x] = engine::Color32(levels[p.r], levels[p.g], levels[p.b], 255);
        continue;
      }
      const engine::Color32 q = source[column.b];
      const std::int32_t w = column.weight;
      const auto level = [&](std::int32_t c0, std::int32_t c1) {
        // Levels are looked up after blending, so the gain acts on the blended value and the index
        // stays within 0 to 255.
        return levels[static_cast<size_t>((c0 * (kOne - w) + c1 * w + kOne / 2) >> 8)];
      };
      out[x] = engine::Color32(level(p.r, q.r), level(p.g, q.g), level(p.b, q.b), 255);
    }
  }
}

void CameraImageCopy::Copy(const engine::PixelView& picture, engine::RenderTexture& target, float gain, float offset) {
  // An empty picture leaves the target untouched, and the divisions and clamps of the taps never
  // see a zero picture size.
  if (picture.empty()) return;
  picture_ = picture;
  target_ = target.colorBuffer();
  targetWidth_ = target.width();
  targetHeight_ = target.height();
  MakeTaps(columns_, targetWidth_, picture.width);
  MakeTaps(rows_, targetHeight_, picture.height);
  // Equal widths alone do not settle it: the loop confirms that every column maps exactly to
  // itself and stops at the first that does not.
  sameColumns_ = fastPaths_ && targetWidth_ == picture.width;
  for (int x = 0; sameColumns_ && x < targetWidth_; ++x) {
    const Tap& tap = columns_[static_cast<size_t>(x)];
    sameColumns_ = tap.a == x && tap.weight == 0;
  }
  for (int v = 0; v < 256; ++v) {
    const float level = (static_cast<float>(v) / 255.0f * gain + offset) * 255.0f + 0.5f;
    // Limited before the cast, because converting an out-of-range float to a byte is undefined.
    // With gain 2 and offset 0, level 200 gives 400.5 and is stored as 255; with gain 1, each
    // level maps to itself.
    levels_[static_cast<size_t>(v)] = static_cast<std::uint8_t>(level >= 255.0f ? 255.0f : (level > 0.0f ? level : 0.0f));
  }
  // Rounds up, so a height of 70 makes 3 bands of 32, 32 and 6 rows.
  const int bands = (targetHeight_ + kBandRows - 1) / kBandRows;
  blended_.resize(static_cast<size_t>(bands) * static_cast<size_t>(picture.width));
  engine::raster::GetTileRunner()(bands, this, &CopyBand);
}

}  // namespace appweave
