#include "platform/engine/render/raster/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/engine/render/raster/TileRunner.h"

namespace engine::raster {


namespace {

constexpr int64_t kSub = 256;  // sub-pixel steps per pixel
constexpr int kTileRows = 32;
// Draws whose work is less than this run their bands on the calling thread: handing out the
// bands of a draw costs about what filling this many box pixels does (an overlay's outline of a
// few hundred thin quads ran slower on the pool than alone).
constexpr int64_t kMinBandedPixels = 262144;
// Drawing a triangle (its edge walks begun, a flat colour shaded) costs about what filling this
// many box pixels does: a mesh of thousands of triangles of a few pixels each is work worth
// banding although their boxes hold few pixels, while a contour's fill of two hundred tall
// triangles stays on the calling thread as before.
constexpr int64_t kTriangleWorkPixels = 32;
constexpr float kMaxWindow = 1.0e7f;  // window coordinates beyond this are not drawn

bool Finite(const Vector4& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

float PlaneDistance(const Vector4& p, int plane) {
  switch (plane) {
    case 0: return p.w + p.x;
    case 1: return p.w - p.x;
    case 2: return p.w + p.y;
    case 3: return p.w - p.y;
    case 4: return p.w + p.z;
    default: return p.w - p.z;
  }
}

bool Inside(const Vector4& p) {
  for (int plane = 0; plane < 6; ++plane) {
    if (PlaneDistance(p, plane) < 0.0f) return false;
  }
  return true;
}

ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t, int n) {
  ClipVertex out;
  out.position = Vector4(a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t,
                         a.position.z + (b.position.z - a.position.z) * t, a.position.w + (b.position.w - a.position.w) * t);
  for (int k = 0; k < n; ++k) out.varyings[k] = a.varyings[k] + (b.varyings[k] - a.varyings[k]) * t;
  return out;
}

// Sutherland-Hodgman against one plane; returns the output count.
int ClipAgainst(const ClipVertex* in, int count, ClipVertex* out, int plane, int n) {
  int outCount = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& cur = in[i];
    const ClipVertex& next = in[(i + 1) % count];
    const float dc = PlaneDistance(cur.position, plane);
    const float dn = PlaneDistance(next.position, plane);
    if (dc >= 0.0f) out[outCount++] = cur;
    if ((dc >= 0.0f) != (dn >= 0.0f)) out[outCount++] = LerpVertex(cur, next, dc / (dc - dn), n);
  }
  return outCount;
}

// floor(a / kSub): the sub-pixel steps are a power of two, so an arithmetic shift (no division).
static_assert(kSub == 256);
constexpr int64_t FloorDivSub(int64_t a) { return a >> 8; }

PixelRect Bounds(const RasterTarget& t) {
  int x0 = std::max(0, t.viewport.x);
  int y0 = std::max(0, t.viewport.y);
  int x1 = std::min(t.width, t.viewport.x + t.viewport.width);
  int y1 = std::min(t.height, t.viewport.y + t.viewport.height);
  if (t.scissorEnabled) {
    x0 = std::max(x0, t.scissor.x);
    y0 = std::max(y0, t.scissor.y);
    x1 = std::min(x1, t.scissor.x + t.scissor.width);
    y1 = std::min(y1, t.scissor.y + t.scissor.height);
  }
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool DepthPasses(CompareFunction f, float z, float stored) {
  switch (f) {
    case CompareFunction::Never: return false;
    case CompareFunction::Less: return z < stored;
    case CompareFunction::Equal: return z == stored;
    case CompareFunction::LessEqual: return z <= stored;
    case CompareFunction::Greater: return z > stored;
    case CompareFunction::NotEqual: return z != stored;
    case CompareFunction::GreaterEqual: return z >= stored;
    case CompareFunction::Disabled:
    case CompareFunction::Always:
    default: return true;
  }
}

float Factor(BlendMode m, const float* src, const float* dst, int channel) {
  switch (m) {
    case BlendMode::Zero: return 0.0f;
    case BlendMode::One: return 1.0f;
    case BlendMode::DstColor: return dst[channel];
    case BlendMode::SrcColor: return src[channel];
    case BlendMode::OneMinusDstColor: return 1.0f - dst[channel];
    case BlendMode::SrcAlpha: return src[3];
    case BlendMode::OneMinusSrcColor: return 1.0f - src[channel];
    case BlendMode::DstAlpha: return dst[3];
    case BlendMode::OneMinusDstAlpha: return 1.0f - dst[3];
    case BlendMode::SrcAlphaSaturate: return channel == 3 ? 1.0f : std::min(src[3], 1.0f - dst[3]);
    case BlendMode::OneMinusSrcAlpha: return 1.0f - src[3];
  }
  return 0.0f;
}

uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Whether WriteColor's result ignores what the target held: no blending, or an opaque fragment of
// the common alpha blend.
bool WritesWithoutReading(const RasterState& s, const float* rgba) {
  if (!s.blends()) return true;
  return s.srcBlend == BlendMode::SrcAlpha && s.dstBlend == BlendMode::OneMinusSrcAlpha &&
         std::clamp(rgba[3], 0.0f, 1.0f) == 1.0f;
}

bool IsAlphaBlend(const RasterState& s) {
  return s.srcBlend == BlendMode::SrcAlpha && s.dstBlend == BlendMode::OneMinusSrcAlpha;
}

// The common alpha blend of a clamped source colour over a target pixel, without the per-channel
// factor dispatch.
inline Color32 AlphaBlend(const float* src, Color32 d) {
  constexpr float kInv255 = 1.0f / 255.0f;
  const float dst[4] = {d.r * kInv255, d.g * kInv255, d.b * kInv255, d.a * kInv255};
  const float a = src[3], ia = 1.0f - src[3];
  float out[4];
  for (int k = 0; k < 4; ++k) out[k] = src[k] * a + dst[k] * ia;
  return Color32(ToByte(out[0]), ToByte(out[1]), ToByte(out[2]), ToByte(out[3]));
}

// The common alpha blend of one clamped source colour over every value a target byte can hold,
// channel by channel (each output channel depends on its own target channel alone): a wide span
// of a translucent flat triangle is then one lookup a byte, with the bytes AlphaBlend gives.
struct AlphaBlendTable {
  float source[4] = {};
  bool built = false;
  uint8_t out[4][256];

  void Build(const float* src) {
    if (built && std::equal(src, src + 4, source)) return;
    std::copy_n(src, 4, source);
    built = true;
    for (int v = 0; v < 256; ++v) {
      const auto b = static_cast<uint8_t>(v);
      const Color32 c = AlphaBlend(src, Color32(b, b, b, b));
      out[0][v] = c.r, out[1][v] = c.g, out[2][v] = c.b, out[3][v] = c.a;
    }
  }
  Color32 Over(Color32 d) const { return Color32(out[0][d.r], out[1][d.g], out[2][d.b], out[3][d.a]); }
};

// Spans smaller than this (the triangle's box) blend pixel by pixel: building a table costs
// about what blending this many pixels does.
constexpr int64_t kMinTableBlendPixels = 1024;

void WriteColor(const RasterState& s, Color32* px, const float* rgba) {
  if (!s.blends()) {
    *px = Rasterizer::StoredColor(rgba);
    return;
  }
  constexpr float kInv255 = 1.0f / 255.0f;
  float src[4];
  for (int k = 0; k < 4; ++k) src[k] = std::clamp(rgba[k], 0.0f, 1.0f);
  if (s.srcBlend == BlendMode::SrcAlpha && s.dstBlend == BlendMode::OneMinusSrcAlpha && src[3] == 1.0f) {
    // An opaque fragment of the common alpha blend is its own colour (src x 1 + dst x 0, exactly),
    // without reading the target.
    *px = Color32(ToByte(src[0]), ToByte(src[1]), ToByte(src[2]), 255);
    return;
  }
  if (IsAlphaBlend(s)) {
    *px = AlphaBlend(src, *px);
    return;
  }
  const float dst[4] = {px->r * kInv255, px->g * kInv255, px->b * kInv255, px->a * kInv255};
  float out[4];
  for (int k = 0; k < 4; ++k) out[k] = src[k] * Factor(s.srcBlend, src, dst, k) + dst[k] * Factor(s.dstBlend, src, dst, k);
  *px = Color32(ToByte(out[0]), ToByte(out[1]), ToByte(out[2]), ToByte(out[3]));
}

// Depth test, fragment stage and write of one pixel whose varyings are already interpolated.
void ShadeAndWrite(const RasterTarget& t, const RasterState& s, const FragmentStage& f, int x, int y, float z,
                   const float* varyings) {
  const size_t index = static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x);
  if (t.depth != nullptr && !DepthPasses(s.depthTest, z, t.depth[index])) return;
  float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (f.shade != nullptr) f.shade(f.context, varyings, rgba);
  if (t.color != nullptr) WriteColor(s, t.color + index, rgba);
  if (t.depth != nullptr && s.depthWrite) t.depth[index] = z;
}

// count copies of a 4-byte value from out on. With SSE2 (every x86-64), four at a time from a
// register (the rows of thin triangles are a few pixels each: a block built on the stack and
// copied cost a store-to-load stall per call), the last four overlapping the ones before when
// count is not a multiple of four; else in blocks of eight (the plain loop stays scalar at this
// optimisation level), then the rest one by one.
template <typename T>
[[gnu::always_inline]] inline void FillRun(T* out, size_t count, T value) {
  static_assert(sizeof(T) == 4);
#if defined(__SSE2__)
  if (count >= 4) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const __m128i four = _mm_set1_epi32(static_cast<int>(bits));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
    if (i < count) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 4), four);
    return;
  }
  for (size_t i = 0; i < count; ++i) out[i] = value;
#else
  constexpr size_t kBlock = 8;
  if (count < kBlock) {
    for (size_t i = 0; i < count; ++i) out[i] = value;
    return;
  }
  T block[kBlock];
  std::fill_n(block, kBlock, value);
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) std::memcpy(static_cast<void*>(out + i), block, sizeof block);
  for (; i < count; ++i) out[i] = value;
#endif
}

// floor(a / b) and the remainder a - floor(a / b) b (in [0, b)), for b > 0, inverse = 1 / b. An
// integer division costs tens of cycles, and small triangles start a walk per edge and band: the
// quotient is estimated in floating point and corrected exactly (a quotient too large for the
// estimate to land near it is divided).
[[gnu::always_inline]] inline void FloorDivMod(int64_t a, int64_t b, double inverse, int64_t& q, int64_t& r) {
  constexpr double kExactEstimate = 1099511627776.0;  // 2^40
  const double estimate = std::floor(static_cast<double>(a) * inverse);
  if (!(std::fabs(estimate) < kExactEstimate)) {
    q = a / b;
    r = a - q * b;
    if (r < 0) --q, r += b;
    return;
  }
  q = static_cast<int64_t>(estimate);
  r = a - q * b;
  while (r < 0) --q, r += b;
  while (r >= b) ++q, r -= b;
}

// Where one edge bounds the covered pixels of a triangle's rows, stepped from row to row in exact
// integers (no division per row). The edge function at a row's pixel x is e + step (x - x0), x0
// the box's first column, and a pixel is covered by it when that reaches threshold. For an edge
// whose step is positive, offset is the first covered d = x - x0 of the row, ceil((threshold - e)
// / step); for a negative step the last one, floor((e - threshold) / -step); both may lie outside
// the box. For a step of 0 the row is covered whole or not at all, as e alone decides.
// remainder keeps the division exact: for a positive step it is offset step - (threshold - e), for
// a negative one (e - threshold) - offset (-step); both in [0, |step|).
struct EdgeWalk {
  int64_t offset = 0, remainder = 0;
  int64_t offsetStep = 0, remainderStep = 0;  // the same division of the edge's change per row
  int64_t divisor = 0;                        // |step|; 0 for a horizontal edge
  int64_t e = 0, rowStep = 0;                 // the edge's value at (x0, row), and its change per row
  int64_t threshold = 0;
  int sign = 0;                               // of step

  // e at (x0, the first row), step per pixel, rowStep per row.
  [[gnu::always_inline]] void Start(int64_t e0, int64_t step, int64_t perRow, int64_t thresholdIn) {
    e = e0, rowStep = perRow, threshold = thresholdIn;
    sign = step > 0 ? 1 : (step < 0 ? -1 : 0);
    divisor = step > 0 ? step : -step;
    if (sign == 0) return;
    const double inverse = 1.0 / static_cast<double>(divisor);
    if (sign > 0) {
      // ceil(n / s) = -floor(-n / s); the remainder offset s - n.
      int64_t q, r;
      FloorDivMod(e - threshold, divisor, inverse, q, r);
      offset = -q;
      remainder = r;
      // From row to row threshold - e falls by perRow: floor(perRow / s) and its remainder.
      FloorDivMod(perRow, divisor, inverse, offsetStep, remainderStep);
    } else {
      FloorDivMod(e - threshold, divisor, inverse, offset, remainder);
      FloorDivMod(perRow, divisor, inverse, offsetStep, remainderStep);
    }
  }

  // To the next row.
  [[gnu::always_inline]] void Advance() {
    if (sign == 0) {
      e += rowStep;
      return;
    }
    remainder += remainderStep;
    const bool carry = remainder >= divisor;
    if (carry) remainder -= divisor;
    // A positive step's first offset moves left as e grows; a negative step's last one right.
    if (sign > 0) {
      offset -= offsetStep + (carry ? 1 : 0);
    } else {
      offset += offsetStep + (carry ? 1 : 0);
    }
  }

  // Narrows [first, last] (columns) to the row's pixels this edge covers; false when the row
  // has none of them (a horizontal edge not met).
  [[gnu::always_inline]] bool Narrow(int64_t x0, int64_t& first, int64_t& last) const {
    if (sign == 0) return e >= threshold;
    if (sign > 0) {
      first = std::max(first, x0 + offset);
    } else {
      last = std::min(last, x0 + offset);
    }
    return true;
  }
};

struct TileJob {
  const RasterTarget* target;
  const RasterState* state;
  const FragmentStage* fragment;
  const Rasterizer::SetupTriangle* triangles;
  // Tile t draws triangles[order[k]] for k in [start[t], start[t + 1]): the triangles reaching
  // its rows, in submission order.
  const uint32_t* order;
  const uint32_t* start;
  int firstRow;
  int lastRow;  // exclusive
};

void RunTile(void* context, int tile) {
  const TileJob& job = *static_cast<const TileJob*>(context);
  const RasterTarget& t = *job.target;
  const RasterState& s = *job.state;
  const FragmentStage& f = *job.fragment;
  const int n = f.varyingCount;
  // A draw that neither tests nor writes depth leaves the depth buffer alone (no reads either).
  float* const depth = (s.depthTest == CompareFunction::Always || s.depthTest == CompareFunction::Disabled) && !s.depthWrite
                           ? nullptr
                           : t.depth;
  const int rowBegin = job.firstRow + tile * kTileRows;
  const int rowEnd = std::min(job.lastRow, rowBegin + kTileRows);
  float varyings[kMaxVaryings];
  AlphaBlendTable blendTable;
  for (uint32_t listed = job.start[tile]; listed < job.start[tile + 1]; ++listed) {
    const Rasterizer::SetupTriangle& tri = job.triangles[job.order[listed]];
    const int y0 = std::max(tri.minY, rowBegin);
    const int y1 = std::min(tri.maxY, rowEnd - 1);
    if (y0 > y1) continue;
    // A fragment stage sees only its varyings, so a flat triangle's fragments are all alike: it is
    // shaded once. Without depth, and when what is written does not depend on the target, each
    // row of it is one fill.
    // A translucent one under the common alpha blend blends each row's span in a tight loop.
    float flatRgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool fillRows = false;
    bool blendRows = false;
    float flatSource[4];
    Color32 flatPixel;
    if (tri.flat) {
      if (f.shade != nullptr) f.shade(f.context, tri.flatVar, flatRgba);
      fillRows = depth == nullptr && t.color != nullptr && WritesWithoutReading(s, flatRgba);
      if (fillRows) WriteColor(s, &flatPixel, flatRgba);
      blendRows = !fillRows && depth == nullptr && t.color != nullptr && IsAlphaBlend(s);
      for (int k = 0; k < 4; ++k) flatSource[k] = std::clamp(flatRgba[k], 0.0f, 1.0f);
    }
    const bool tableRows =
        blendRows && int64_t{tri.maxX - tri.minX + 1} * (y1 - y0 + 1) >= kMinTableBlendPixels;
    if (tableRows) blendTable.Build(flatSource);
    // Each row's covered span, exact, from the three edges stepped row by row: thin triangles do
    // not walk their whole box, and the pixels between first and last all pass the edge tests
    // below.
    const int64_t px = int64_t{tri.minX} * kSub + kSub / 2;
    const int64_t s0 = tri.a[0] * kSub, s1 = tri.a[1] * kSub, s2 = tri.a[2] * kSub;
    const auto edgeAt = [&](int k, int y) { return tri.a[k] * px + tri.b[k] * (int64_t{y} * kSub + kSub / 2) + tri.c[k]; };
    EdgeWalk w0, w1, w2;
    w0.Start(edgeAt(0, y0), s0, tri.b[0] * kSub, tri.threshold[0]);
    w1.Start(edgeAt(1, y0), s1, tri.b[1] * kSub, tri.threshold[1]);
    w2.Start(edgeAt(2, y0), s2, tri.b[2] * kSub, tri.threshold[2]);
    for (int y = y0; y <= y1; ++y, w0.Advance(), w1.Advance(), w2.Advance()) {
      int64_t first = tri.minX, last = tri.maxX;
      if (!w0.Narrow(tri.minX, first, last) || !w1.Narrow(tri.minX, first, last) || !w2.Narrow(tri.minX, first, last) ||
          first > last) {
        continue;
      }
      if (fillRows) {
        // Every pixel of the exact span is covered.
        FillRun(t.color + static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(first),
                static_cast<size_t>(last - first + 1), flatPixel);
        continue;
      }
      if (blendRows) {
        Color32* row = t.color + static_cast<size_t>(y) * static_cast<size_t>(t.width);
        if (tableRows) {
          for (int64_t x = first; x <= last; ++x) row[x] = blendTable.Over(row[x]);
        } else {
          for (int64_t x = first; x <= last; ++x) row[x] = AlphaBlend(flatSource, row[x]);
        }
        continue;
      }
      const int64_t skip = first - tri.minX;
      int64_t e0 = edgeAt(0, y) + s0 * skip, e1 = edgeAt(1, y) + s1 * skip, e2 = edgeAt(2, y) + s2 * skip;
      // Invariant: e_k is edge k's exact value at the centre of pixel (x, y).
      for (int x = static_cast<int>(first); x <= last; ++x, e0 += s0, e1 += s1, e2 += s2) {
        if (e0 < tri.threshold[0] || e1 < tri.threshold[1] || e2 < tri.threshold[2]) continue;
        const float l0 = static_cast<float>(e0) * tri.invArea;
        const float l1 = static_cast<float>(e1) * tri.invArea;
        const float l2 = static_cast<float>(e2) * tri.invArea;
        const float z = l0 * tri.z[0] + l1 * tri.z[1] + l2 * tri.z[2];
        const size_t index = static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x);
        if (depth != nullptr && !DepthPasses(s.depthTest, z, depth[index])) continue;
        if (n > 0 && !tri.flat) {
          const float w = 1.0f / (l0 * tri.invW[0] + l1 * tri.invW[1] + l2 * tri.invW[2]);
          for (int k = 0; k < n; ++k) varyings[k] = (l0 * tri.var[0][k] + l1 * tri.var[1][k] + l2 * tri.var[2][k]) * w;
        }
        float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (tri.flat) {
          std::copy_n(flatRgba, 4, rgba);
        } else if (f.shade != nullptr) {
          f.shade(f.context, varyings, rgba);
        }
        if (t.color != nullptr) WriteColor(s, t.color + index, rgba);
        if (depth != nullptr && s.depthWrite) depth[index] = z;
      }
    }
  }
}

}  // namespace

Color32 Rasterizer::StoredColor(const float* rgba) {
  return Color32(ToByte(rgba[0]), ToByte(rgba[1]), ToByte(rgba[2]), ToByte(rgba[3]));
}

bool Rasterizer::ToWindow(const RasterTarget& t, const Vector4& clip, float& x, float& y, float& z) {
  if (!Finite(clip) || !(clip.w > 0.0f)) return false;
  const float iw = 1.0f / clip.w;
  const float nx = clip.x * iw;
  float ny = clip.y * iw;
  const float nz = clip.z * iw;
  x = static_cast<float>(t.viewport.x) + (nx * 0.5f + 0.5f) * static_cast<float>(t.viewport.width);
  if (t.flipY) {
    // Device conversion: clip y negated, then NDC +1 is the viewport's first row.
    ny = -ny;
    y = static_cast<float>(t.viewport.y) + (0.5f - ny * 0.5f) * static_cast<float>(t.viewport.height);
  } else {
    y = static_cast<float>(t.viewport.y) + (ny * 0.5f + 0.5f) * static_cast<float>(t.viewport.height);
  }
  z = nz * 0.5f + 0.5f;
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::fabs(x) < kMaxWindow &&
         std::fabs(y) < kMaxWindow;
}

void Rasterizer::SetupTriangle_(const RasterTarget& target, const RasterState& state, const ClipVertex* v0,
                                const ClipVertex* v1, const ClipVertex* v2, int n, const WindowVertex* const* known) {
  const ClipVertex* v[3] = {v0, v1, v2};
  float sx[3], sy[3], sz[3];
  int64_t fx[3], fy[3];
  for (int i = 0; i < 3; ++i) {
    if (known != nullptr) {
      const WindowVertex& w = *known[i];
      if (!w.ok) return;
      sx[i] = w.x, sy[i] = w.y, sz[i] = w.z, fx[i] = w.fx, fy[i] = w.fy;
      continue;
    }
    if (!ToWindow(target, v[i]->position, sx[i], sy[i], sz[i])) return;
    fx[i] = static_cast<int64_t>(std::nearbyint(sx[i] * static_cast<float>(kSub)));
    fy[i] = static_cast<int64_t>(std::nearbyint(sy[i] * static_cast<float>(kSub)));
  }
  int64_t area = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fy[1] - fy[0]) * (fx[2] - fx[0]);
  if (area == 0) return;
  // Counter-clockwise on screen (y up) is a back face: front faces run clockwise.
  if (state.cull == CullMode::Back && area > 0) return;
  if (state.cull == CullMode::Front && area < 0) return;
  int order[3] = {0, 1, 2};
  if (area < 0) {
    std::swap(order[1], order[2]);
    area = -area;
  }
  const PixelRect& bounds = bounds_;
  if (bounds.width <= 0 || bounds.height <= 0) return;
  int64_t minFx = fx[0], maxFx = fx[0], minFy = fy[0], maxFy = fy[0];
  for (int i = 1; i < 3; ++i) {
    minFx = std::min(minFx, fx[i]), maxFx = std::max(maxFx, fx[i]);
    minFy = std::min(minFy, fy[i]), maxFy = std::max(maxFy, fy[i]);
  }
  // Pixels whose centres (p·256 + 128) fall inside the fixed-point box.
  const int minX = static_cast<int>(std::max<int64_t>(bounds.x, FloorDivSub(minFx - kSub / 2 + kSub - 1)));
  const int maxX = static_cast<int>(std::min<int64_t>(bounds.x + bounds.width - 1, FloorDivSub(maxFx - kSub / 2)));
  const int minY = static_cast<int>(std::max<int64_t>(bounds.y, FloorDivSub(minFy - kSub / 2 + kSub - 1)));
  const int maxY = static_cast<int>(std::min<int64_t>(bounds.y + bounds.height - 1, FloorDivSub(maxFy - kSub / 2)));
  if (minX > maxX || minY > maxY) return;
  // Set up where it is kept, in a slot an earlier draw made when there is one (the record is
  // large: neither copied in nor cleared first).
  if (triangleCount_ == triangles_.size()) triangles_.emplace_back();
  SetupTriangle& tri = triangles_[triangleCount_++];
  tri.minX = minX, tri.maxX = maxX, tri.minY = minY, tri.maxY = maxY;
  for (int e = 0; e < 3; ++e) {
    // Edge e runs from vertex e+1 to vertex e+2 and is opposite vertex e.
    const int ia = order[(e + 1) % 3];
    const int ib = order[(e + 2) % 3];
    const int64_t dx = fx[ib] - fx[ia];
    const int64_t dy = fy[ib] - fy[ia];
    tri.a[e] = -dy;
    tri.b[e] = dx;
    tri.c[e] = dy * fx[ia] - dx * fy[ia];
    const bool topLeft = dy < 0 || (dy == 0 && dx < 0);
    tri.threshold[e] = topLeft ? 0 : 1;
  }
  tri.invArea = 1.0f / static_cast<float>(area);
  tri.flat = true;
  for (int k = 0; k < n; ++k) {
    tri.flatVar[k] = v0->varyings[k];
    tri.flat = tri.flat && v1->varyings[k] == v0->varyings[k] && v2->varyings[k] == v0->varyings[k];
  }
  for (int i = 0; i < 3; ++i) {
    const ClipVertex& cv = *v[order[i]];
    tri.z[i] = sz[order[i]];
    tri.invW[i] = 1.0f / cv.position.w;
    // A flat triangle's pixels take flatVar as it is: the interpolated form is not needed.
    if (tri.flat) continue;
    for (int k = 0; k < n; ++k) tri.var[i][k] = cv.varyings[k] * tri.invW[i];
  }
}

void Rasterizer::Emit(const RasterTarget& target, const RasterState& state, const ClipVertex& a, const ClipVertex& b,
                      const ClipVertex& c, int n, const WindowVertex* const* known) {
  const bool finite = known != nullptr ? known[0]->finite && known[1]->finite && known[2]->finite
                                       : Finite(a.position) && Finite(b.position) && Finite(c.position);
  if (!finite) return;
  const bool inside = known != nullptr ? known[0]->inside && known[1]->inside && known[2]->inside
                                       : Inside(a.position) && Inside(b.position) && Inside(c.position);
  if (inside) {
    SetupTriangle_(target, state, &a, &b, &c, n, known);
    return;
  }
  // A triangle clipped by six planes has at most nine corners.
  ClipVertex bufferA[12];
  ClipVertex bufferB[12];
  bufferA[0] = a, bufferA[1] = b, bufferA[2] = c;
  int count = 3;
  ClipVertex* in = bufferA;
  ClipVertex* out = bufferB;
  for (int plane = 0; plane < 6 && count >= 3; ++plane) {
    count = ClipAgainst(in, count, out, plane, n);
    std::swap(in, out);
  }
  for (int i = 1; i + 1 < count; ++i) SetupTriangle_(target, state, &in[0], &in[i], &in[i + 1], n);
}

void Rasterizer::DrawTriangles(const RasterTarget& target, const RasterState& state,
                               std::span<const ClipVertex> vertices, std::span<const int32_t> indices,
                               const FragmentStage& fragment) {
  if (state.depthTest == CompareFunction::Never) return;
  const int n = std::clamp(fragment.varyingCount, 0, kMaxVaryings);
  triangleCount_ = 0;
  bounds_ = Bounds(target);
  const size_t vertexCount = vertices.size();
  // Vertices shared by several triangles (fewer vertices than indices) are placed once each.
  const bool shared = vertexCount <= indices.size();
  if (shared) {
    window_.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
      WindowVertex& w = window_[i];
      const Vector4& p = vertices[i].position;
      w.finite = Finite(p);
      w.inside = w.finite && Inside(p);
      w.ok = w.inside && ToWindow(target, p, w.x, w.y, w.z);
      if (w.ok) {
        w.fx = static_cast<int64_t>(std::nearbyint(w.x * static_cast<float>(kSub)));
        w.fy = static_cast<int64_t>(std::nearbyint(w.y * static_cast<float>(kSub)));
      }
    }
  }
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
    if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(i0) >= vertexCount || static_cast<size_t>(i1) >= vertexCount ||
        static_cast<size_t>(i2) >= vertexCount) {
      continue;  // an index past the vertices skips its triangle
    }
    const size_t k0 = static_cast<size_t>(i0), k1 = static_cast<size_t>(i1), k2 = static_cast<size_t>(i2);
    const WindowVertex* known[3] = {shared ? &window_[k0] : nullptr, shared ? &window_[k1] : nullptr,
                                    shared ? &window_[k2] : nullptr};
    Emit(target, state, vertices[k0], vertices[k1], vertices[k2], n, shared ? known : nullptr);
  }
  if (triangleCount_ == 0) return;
  const std::span<const SetupTriangle> set(triangles_.data(), triangleCount_);
  // Only the rows the triangles reach are banded (their boxes lie inside the target's bounds). A
  // draw of little work (few box pixels, few triangle starts) runs its bands here: handing them
  // out would cost more.
  int firstRow = set.front().minY, lastRow = set.front().maxY;
  int64_t boxPixels = 0;
  for (const SetupTriangle& tri : set) {
    firstRow = std::min(firstRow, tri.minY);
    lastRow = std::max(lastRow, tri.maxY);
    boxPixels += int64_t{tri.maxX - tri.minX + 1} * (tri.maxY - tri.minY + 1);
  }
  FragmentStage stage = fragment;
  stage.varyingCount = n;
  const int tiles = (lastRow + 1 - firstRow + kTileRows - 1) / kTileRows;
  // Each triangle is listed for the tiles its rows reach, so a tile walks only its own.
  tileStart_.assign(static_cast<size_t>(tiles) + 2, 0);
  for (const SetupTriangle& tri : set) {
    for (int t = (tri.minY - firstRow) / kTileRows; t <= (tri.maxY - firstRow) / kTileRows; ++t) ++tileStart_[t + 2];
  }
  for (int t = 2; t <= tiles + 1; ++t) tileStart_[t] += tileStart_[t - 1];
  tileOrder_.resize(tileStart_[tiles + 1]);
  for (uint32_t i = 0; i < set.size(); ++i) {
    const SetupTriangle& tri = set[i];
    for (int t = (tri.minY - firstRow) / kTileRows; t <= (tri.maxY - firstRow) / kTileRows; ++t) {
      tileOrder_[tileStart_[t + 1]++] = i;
    }
  }
  // tileStart_[t + 1] now ends tile t, and tileStart_[t] begins it.
  TileJob job{&target, &state, &stage, triangles_.data(), tileOrder_.data(), tileStart_.data(), firstRow, lastRow + 1};
  const int64_t work = boxPixels + kTriangleWorkPixels * static_cast<int64_t>(set.size());
  if (tiles == 1 || work < kMinBandedPixels) {
    for (int tile = 0; tile < tiles; ++tile) RunTile(&job, tile);
  } else {
    GetTileRunner()(tiles, &job, &RunTile);
  }
}

void Rasterizer::DrawLine(const RasterTarget& t, const RasterState& s, const ClipVertex& a, const ClipVertex& b,
                          const FragmentStage& f) {
  if (!Finite(a.position) || !Finite(b.position)) return;
  const int n = std::clamp(f.varyingCount, 0, kMaxVaryings);
  // Liang-Barsky in clip space.
  float t0 = 0.0f, t1 = 1.0f;
  for (int plane = 0; plane < 6; ++plane) {
    const float da = PlaneDistance(a.position, plane);
    const float db = PlaneDistance(b.position, plane);
    if (da < 0.0f && db < 0.0f) return;
    if (da < 0.0f) t0 = std::max(t0, da / (da - db));
    if (db < 0.0f) t1 = std::min(t1, da / (da - db));
  }
  if (t0 > t1) return;
  const ClipVertex p = t0 > 0.0f ? LerpVertex(a, b, t0, n) : a;
  const ClipVertex q = t1 < 1.0f ? LerpVertex(a, b, t1, n) : b;
  float x0, y0, z0, x1, y1, z1;
  if (!ToWindow(t, p.position, x0, y0, z0) || !ToWindow(t, q.position, x1, y1, z1)) return;
  const PixelRect bounds = Bounds(t);
  const float iw0 = 1.0f / p.position.w, iw1 = 1.0f / q.position.w;
  const float dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const float from = xMajor ? std::min(x0, x1) : std::min(y0, y1);
  const float to = xMajor ? std::max(x0, x1) : std::max(y0, y1);
  const float span = xMajor ? dx : dy;
  if (span == 0.0f) return;
  // Pixels whose centre along the major axis lies in [from, to).
  const int first = static_cast<int>(std::ceil(from - 0.5f));
  const int last = static_cast<int>(std::ceil(to - 0.5f)) - 1;
  float varyings[kMaxVaryings];
  for (int m = first; m <= last; ++m) {
    const float centre = static_cast<float>(m) + 0.5f;
    const float u = (centre - (xMajor ? x0 : y0)) / span;
    const float minor = xMajor ? y0 + u * dy : x0 + u * dx;
    const int x = xMajor ? m : static_cast<int>(std::floor(minor));
    const int y = xMajor ? static_cast<int>(std::floor(minor)) : m;
    if (x < bounds.x || x >= bounds.x + bounds.width || y < bounds.y || y >= bounds.y + bounds.height) continue;
    const float z = z0 + (z1 - z0) * u;
    const float iw = iw0 + (iw1 - iw0) * u;
    for (int k = 0; k < n; ++k) {
      varyings[k] = (p.varyings[k] * iw0 * (1.0f - u) + q.varyings[k] * iw1 * u) / iw;
    }
    ShadeAndWrite(t, s, f, x, y, z, varyings);
  }
}

void Rasterizer::DrawLines(const RasterTarget& target, const RasterState& state, std::span<const ClipVertex> vertices,
                           std::span<const int32_t> indices, const FragmentStage& fragment) {
  if (state.depthTest == CompareFunction::Never) return;
  const size_t count = vertices.size();
  for (size_t i = 0; i + 1 < indices.size(); i += 2) {
    const int32_t i0 = indices[i], i1 = indices[i + 1];
    if (i0 < 0 || i1 < 0 || static_cast<size_t>(i0) >= count || static_cast<size_t>(i1) >= count) continue;
    DrawLine(target, state, vertices[static_cast<size_t>(i0)], vertices[static_cast<size_t>(i1)], fragment);
  }
}

void Rasterizer::DrawPoints(const RasterTarget& target, const RasterState& state, std::span<const ClipVertex> vertices,
                            std::span<const int32_t> indices, const FragmentStage& fragment) {
  if (state.depthTest == CompareFunction::Never) return;
  const PixelRect bounds = Bounds(target);
  for (const int32_t i : indices) {
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) continue;
    const ClipVertex& v = vertices[static_cast<size_t>(i)];
    if (!Finite(v.position) || !Inside(v.position)) continue;
    float x, y, z;
    if (!ToWindow(target, v.position, x, y, z)) continue;
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    if (px < bounds.x || px >= bounds.x + bounds.width || py < bounds.y || py >= bounds.y + bounds.height) continue;
    ShadeAndWrite(target, state, fragment, px, py, z, v.varyings.data());
  }
}

void Rasterizer::Clear(const RasterTarget& target, bool clearDepth, bool clearColor, Color32 color, float depth) {
  struct ClearJob {
    const RasterTarget* target;
    PixelRect bounds;
    bool clearDepth, clearColor;
    Color32 color;
    float depth;
  };
  const ClearJob job{&target, Bounds(target), clearDepth, clearColor, color, depth};
  // In bands of rows through the tile runner, as drawing is.
  const auto band = [](void* context, int index) {
    const ClearJob& j = *static_cast<const ClearJob*>(context);
    const PixelRect& b = j.bounds;
    const int rowEnd = std::min(b.y + b.height, b.y + (index + 1) * kTileRows);
    for (int y = b.y + index * kTileRows; y < rowEnd; ++y) {
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(j.target->width);
      const auto width = static_cast<size_t>(b.width);
      if (j.clearColor && j.target->color != nullptr) FillRun(j.target->color + row + b.x, width, j.color);
      if (j.clearDepth && j.target->depth != nullptr) FillRun(j.target->depth + row + b.x, width, j.depth);
    }
  };
  const int bands = (job.bounds.height + kTileRows - 1) / kTileRows;
  GetTileRunner()(bands, const_cast<ClearJob*>(&job), band);
}

}  // namespace engine::raster
