#include "platform/engine/render/ResampleRows.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/render/raster/TileRunner.h"

namespace engine::internal {

namespace {

constexpr int kBandRows = 32;
// Copies of fewer pixels run on the calling thread: handing bands out would cost more.
constexpr int64_t kMinBandedPixels = 32768;

// The four channels of a pixel as floats, worked on together. Each lane does exactly the float
// operations of the per-channel formula, in the same order, so the values are the same.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

inline Float4 Channels(Color32 c) {
  return Float4{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)};
}

// value + 0.5 truncated. Every lerp here mixes values in [0, 255] with a weight in [0, 1), so a
// value strays from that range by a rounding error at most and a clamp to it would change no
// stored byte.
inline Color32 ToPixel(Float4 value) {
  const Int4 i = __builtin_convertvector(value + 0.5f, Int4);
  return Color32(static_cast<std::uint8_t>(i[0]), static_cast<std::uint8_t>(i[1]), static_cast<std::uint8_t>(i[2]),
                 static_cast<std::uint8_t>(i[3]));
}

void ResampleBand(const ResampleJob& j, int rowBegin, int rowEnd) {
  const PixelView& s = j.source;
  const auto row = [&s](int texelRow) { return s.pixels + static_cast<size_t>(texelRow) * static_cast<size_t>(s.width); };
  for (int r = rowBegin; r < rowEnd; ++r) {
    const ResampleTap ry = j.rows[r];
    const Color32* rowA = row(ry.a);
    const Color32* rowB = row(ry.b);
    const Color32* rowNear = ry.near >= 0 ? row(ry.near) : nullptr;
    Color32* out = j.target + static_cast<size_t>(j.y + r) * static_cast<size_t>(j.targetWidth) + static_cast<size_t>(j.x);
    if (rowNear != nullptr && j.contiguous) {
      std::memmove(out, rowNear + j.columns[0].near, static_cast<size_t>(j.width) * sizeof(Color32));
      continue;
    }
    for (int i = 0; i < j.width; ++i) {
      const ResampleTap cx = j.columns[i];
      if (rowNear != nullptr && cx.near >= 0) {
        out[i] = rowNear[cx.near];
        continue;
      }
      const Float4 a = Channels(rowA[cx.a]);
      const Float4 bottom = a + (Channels(rowA[cx.b]) - a) * cx.t;
      if (ry.t == 0.0f) {
        out[i] = ToPixel(bottom);  // bottom + (top - bottom) x 0 is bottom exactly
        continue;
      }
      const Float4 c = Channels(rowB[cx.a]);
      const Float4 top = c + (Channels(rowB[cx.b]) - c) * cx.t;
      out[i] = ToPixel(bottom + (top - bottom) * ry.t);
    }
  }
}

void RunBand(void* context, int band) {
  const ResampleJob& job = *static_cast<const ResampleJob*>(context);
  const int begin = band * kBandRows;
  ResampleBand(job, begin, std::min(job.height, begin + kBandRows));
}

}  // namespace

void RunResample(const ResampleJob& job) {
  if (job.width <= 0 || job.height <= 0 || job.source.empty()) return;
  const int bands = (job.height + kBandRows - 1) / kBandRows;
  // A copy of a texture into itself reads rows others write: it keeps to one thread, in order.
  const bool inPlace = job.source.pixels == job.target;
  if (inPlace) {
    ResampleJob serial = job;
    serial.contiguous = false;  // pixel by pixel, as the rows overlap
    ResampleBand(serial, 0, job.height);
    return;
  }
  if (bands == 1 || int64_t{job.width} * job.height < kMinBandedPixels) {
    ResampleBand(job, 0, job.height);
    return;
  }
  raster::GetTileRunner()(bands, const_cast<ResampleJob*>(&job), &RunBand);
}

}  // namespace engine::internal
