#include "platform/engine/ui/UiRasterizer.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/PanelImage.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiFont.h"

namespace engine {

namespace {

constexpr int kMaxSide = 16384;
constexpr double kPi = 3.14159265358979323846;

// Where the drawing in progress notes the textures it samples (null: nobody asked). Main thread
// only, like all of the rasteriser.
std::vector<PanelImage::SampledTexture>* gSampled = nullptr;

int gImageWidth = 0, gImageHeight = 0;  // the size of the image gSampled belongs to

// What a drawing paints of each element's own parts (its children are walked either way, so every
// element keeps its number in the paint order): all of them, or, for the layers of a live view
// (PanelImage::ViewLayers), what lies under or over the picture of the element numbered
// gSplitAt.
enum class PaintPart { All, Under, Over };
PaintPart gPart = PaintPart::All;
int gSplitAt = -1;
int gPaintIndex = 0;      // the next element's number in this drawing's paint order
int gGroupDepth = 0;      // opacity groups open around the element being drawn
double gOriginX = 0.0, gOriginY = 0.0;  // the image pixel at the surface's (0, 0)
std::vector<PanelImage::ViewLayers>* gViews = nullptr;  // where a whole drawing notes its live views
// Where a part's drawing notes each background image's element number (kept, so that it
// allocates nothing once grown).
std::vector<std::pair<const Texture*, int>> gPartViews;
bool gNotePartViews = false;
// The changed live views' pictures and the versions drawn before a part (kept likewise).
std::vector<std::pair<const Texture*, std::uint64_t>> gChangedViews;

// Notes that texture is drawn within the user-space rectangle (x0, y0)-(x1, y1) of cr: the
// rectangle's device-space bounds are where a change of the texture can show.
void NoteSampled(const Ref<Texture>& texture, cairo_t* cr, double x0, double y0, double x1, double y1) {
  if (gSampled == nullptr || !texture) return;
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const auto& [ux, uy] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
    double dx = ux, dy = uy;
    cairo_user_to_device(cr, &dx, &dy);
    // A part's surface starts at the image pixel (gOriginX, gOriginY).
    dx += gOriginX;
    dy += gOriginY;
    minX = std::min(minX, dx);
    minY = std::min(minY, dy);
    maxX = std::max(maxX, dx);
    maxY = std::max(maxY, dy);
  }
  // One pixel more on each side: filtering and antialiasing reach past the exact edge.
  const auto clampTo = [](double v, int side) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(side))); };
  PanelImage::Region reach{clampTo(std::floor(minX) - 1, gImageWidth), clampTo(std::floor(minY) - 1, gImageHeight),
                           clampTo(std::ceil(maxX) + 1, gImageWidth), clampTo(std::ceil(maxY) + 1, gImageHeight)};
  for (PanelImage::SampledTexture& s : *gSampled) {
    if (s.texture.lock().get() == texture.get()) {
      s.reach.Add(reach);
      return;
    }
  }
  gSampled->push_back(PanelImage::SampledTexture{texture.shared(), texture->contentVersion(), reach});
}

// The image's entry for texture, made (not layered) when it has none: kept across drawings, so
// that its buffers keep their memory.
PanelImage::ViewLayers& ViewOf(const Ref<Texture>& texture) {
  for (PanelImage::ViewLayers& view : *gViews) {
    if (view.texture.lock().get() == texture.get()) return view;
  }
  gViews->emplace_back();
  gViews->back().texture = texture.shared();
  return gViews->back();
}

// A texture drawn in a way a view's layers cannot stand for (in a mesh): not layered.
void NoteNotView(const Ref<Texture>& texture) {
  if (gViews == nullptr || !texture) return;
  PanelImage::ViewLayers& view = ViewOf(texture);
  view.noted = true;
  view.layered = false;
}

// Notes the element numbered `element` showing texture as its background image over its box
// (in cr's user space), with the given corners and tint: a live view when the texture is a
// render texture drawn straight, uncut, and nowhere else.
void NoteView(const Ref<Texture>& texture, cairo_t* cr, int element, const Rect& box, const double (&radii)[4],
              const Color& tint) {
  const double width = box.width, height = box.height;
  if (gNotePartViews && texture) gPartViews.emplace_back(texture.get(), element);
  if (gViews == nullptr || !texture) return;
  PanelImage::ViewLayers& view = ViewOf(texture);
  if (view.noted) {
    view.layered = false;  // shown twice
    return;
  }
  view.noted = true;
  // The ancestors' clips (rounded boxes, so convex) must hold the box whole, as they do when
  // they hold its corners: the picture is put in again without them.
  constexpr double kInset = 1e-3;
  view.layered = dynamic_cast<const RenderTexture*>(texture.get()) != nullptr && gGroupDepth == 0 &&
                 cairo_in_clip(cr, kInset, kInset) && cairo_in_clip(cr, width - kInset, kInset) &&
                 cairo_in_clip(cr, kInset, height - kInset) && cairo_in_clip(cr, width - kInset, height - kInset);
  view.element = element;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  view.matrix[0] = m.xx;
  view.matrix[1] = m.yx;
  view.matrix[2] = m.xy;
  view.matrix[3] = m.yy;
  view.matrix[4] = m.x0 + gOriginX;
  view.matrix[5] = m.y0 + gOriginY;
  view.boxX = box.x;
  view.boxY = box.y;
  view.boxWidth = width;
  view.boxHeight = height;
  for (int i = 0; i < 4; ++i) view.radii[i] = radii[i];
  view.tint[0] = tint.r;
  view.tint[1] = tint.g;
  view.tint[2] = tint.b;
  view.tint[3] = tint.a;
}

void SetColor(cairo_t* cr, const Color& c, float alpha = 1.0f) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, static_cast<double>(c.a) * alpha);
}

// Rounded rectangle path; radii are clamped so that neighbouring corners never overlap.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double tl, double tr, double br, double bl) {
  const auto fit = [&](double r) { return std::clamp(r, 0.0, std::min(w, h) / 2); };
  tl = fit(tl);
  tr = fit(tr);
  br = fit(br);
  bl = fit(bl);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - tr, y + tr, tr, -kPi / 2, 0);
  cairo_arc(cr, x + w - br, y + h - br, br, 0, kPi / 2);
  cairo_arc(cr, x + bl, y + h - bl, bl, kPi / 2, kPi);
  cairo_arc(cr, x + tl, y + tl, tl, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

struct Radii {
  double tl, tr, br, bl;
};

Radii RadiiOf(const ComputedStyle& s, const Rect& box) {
  const auto r = [&](StyleProperty p) {
    const StyleData& d = s.Get(p);
    return d.length.unit == LengthUnit::Percent ? d.length.value / 100.0 * std::min(box.width, box.height) : d.length.value;
  };
  return {r(StyleProperty::BorderTopLeftRadius), r(StyleProperty::BorderTopRightRadius),
          r(StyleProperty::BorderBottomRightRadius), r(StyleProperty::BorderBottomLeftRadius)};
}

cairo_font_face_t* FontFace() {
  static cairo_font_face_t* face = [] {
    cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(static_cast<FT_Face>(UiFont::Default().nativeFace()), 0);
    return f;
  }();
  return face;
}

void PrepareFont(cairo_t* cr, float size, bool italic) {
  cairo_set_font_face(cr, FontFace());
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, size, size);
  if (italic) m.xy = -0.2 * size;  // synthetic slant
  cairo_set_font_matrix(cr, &m);
  // Metrics unhinted: glyphs land where the layout measured them. Made once: every run of text
  // sets them, and a frame draws many.
  static cairo_font_options_t* const options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    return o;
  }();
  cairo_set_font_options(cr, options);
}

void DrawGlyphs(cairo_t* cr, const std::vector<PlacedGlyph>& glyphs) {
  // Kept between calls so that drawing text allocates nothing once warm.
  thread_local std::vector<cairo_glyph_t> run;
  std::size_t i = 0;
  while (i < glyphs.size()) {
    const PlacedGlyph& first = glyphs[i];
    std::size_t j = i;
    run.clear();
    // A run shares size, colour and style.
    while (j < glyphs.size() && glyphs[j].size == first.size && glyphs[j].color == first.color &&
           glyphs[j].bold == first.bold && glyphs[j].italic == first.italic && glyphs[j].underline == first.underline) {
      run.push_back(cairo_glyph_t{glyphs[j].glyph, glyphs[j].x, glyphs[j].baseline});
      ++j;
    }
    PrepareFont(cr, first.size, first.italic);
    SetColor(cr, first.color);
    cairo_new_path(cr);
    cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
    if (first.bold) {
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, first.size / 24.0);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
    if (first.underline) {
      const PlacedGlyph& last = glyphs[j - 1];
      cairo_rectangle(cr, first.x, first.baseline + first.size * 0.1, last.x + last.advance - first.x, std::max(1.0f, first.size / 14));
      cairo_fill(cr);
    }
    i = j;
  }
}

// The texture's pixels as a premultiplied cairo image (rows from the top), each multiplied by
// tint; null when there is nothing to sample. The caller destroys it.
// The pixels of view, each multiplied by tint, premultiplied as cairo takes them (rows from the
// top, `stride` bytes apart) into data.
void TintedPixels(const PixelView& view, const Color& tint, unsigned char* data, int stride) {
  if (tint.r == 1.0f && tint.g == 1.0f && tint.b == 1.0f && tint.a == 1.0f) {
    // No tint (a live view, most images): integer premultiplication. round(v * a / 255) never
    // lies near a half (v * a is whole, 255 odd), so this gives exactly what the float path does.
    for (int y = 0; y < view.height; ++y) {
      const Color32* row = view.pixels + static_cast<std::ptrdiff_t>(view.height - 1 - y) * view.width;
      auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < view.width; ++x) {
        const Color32 c = row[x];
        const std::uint32_t a = c.a;
        const auto channel = [a](std::uint32_t v) {
          const std::uint32_t p = v * a + 128;
          return (p + (p >> 8)) >> 8;  // v * a / 255, rounded
        };
        out[x] = a == 255 ? (0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b)
                          : (a << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
      }
    }
    return;
  }
  for (int y = 0; y < view.height; ++y) {
    // Texture rows start at the bottom; image rows at the top.
    const Color32* row = view.pixels + static_cast<std::ptrdiff_t>(view.height - 1 - y) * view.width;
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < view.width; ++x) {
      const Color32 c = row[x];
      const float a = c.a / 255.0f * tint.a;
      const auto channel = [&](std::uint8_t v, float t) { return static_cast<std::uint32_t>(std::lround(v * t * a)); };
      out[x] = (static_cast<std::uint32_t>(std::lround(a * 255)) << 24) | (channel(c.r, tint.r) << 16) |
               (channel(c.g, tint.g) << 8) | channel(c.b, tint.b);
    }
  }
}

// The texture's pixels as a premultiplied cairo image (rows from the top), each multiplied by
// tint; null when there is nothing to sample. The caller destroys it.
cairo_surface_t* TintedImage(const Texture& texture, const Color& tint) {
  const PixelView view = texture.SampleView();
  if (view.empty() || view.width > kMaxSide || view.height > kMaxSide) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, view.width, view.height);
  TintedPixels(view, tint, cairo_image_surface_get_data(image), cairo_image_surface_get_stride(image));
  cairo_surface_mark_dirty(image);
  return image;
}

void DrawImage(cairo_t* cr, const Texture& texture, const Rect& box, const Color& tint) {
  cairo_surface_t* image = TintedImage(texture, tint);
  if (image == nullptr) return;
  cairo_save(cr);
  cairo_translate(cr, box.x, box.y);
  cairo_scale(cr, box.width / cairo_image_surface_get_width(image), box.height / cairo_image_surface_get_height(image));
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

Color MeanTint(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  return Color((a.tint.r + b.tint.r + c.tint.r) / 3, (a.tint.g + b.tint.g + c.tint.g) / 3,
               (a.tint.b + b.tint.b + c.tint.b) / 3, (a.tint.a + b.tint.a + c.tint.a) / 3);
}

// The affine map from a triangle's local coordinates to the pixels (rows from the top) of a
// width x height image, fixed by its vertices' texture coordinates; false when the corners or
// the coordinates do not span a triangle.
bool TriangleToImage(const UiVertex& a, const UiVertex& b, const UiVertex& c, int width, int height,
                     cairo_matrix_t& map) {
  const auto pixel = [&](const UiVertex& v) {
    return std::array<double, 2>{v.uv.x * static_cast<double>(width), (1.0 - v.uv.y) * static_cast<double>(height)};
  };
  const std::array<double, 2> i0 = pixel(a), i1 = pixel(b), i2 = pixel(c);
  const double e1x = i1[0] - i0[0], e1y = i1[1] - i0[1], e2x = i2[0] - i0[0], e2y = i2[1] - i0[1];
  const double f1x = b.position.x - a.position.x, f1y = b.position.y - a.position.y;
  const double f2x = c.position.x - a.position.x, f2y = c.position.y - a.position.y;
  const double det = f1x * f2y - f2x * f1y;
  if (std::abs(det) < 1e-9 || std::abs(e1x * e2y - e2x * e1y) < 1e-9) return false;
  const double xx = (e1x * f2y - e2x * f1y) / det, xy = (e2x * f1x - e1x * f2x) / det;
  const double yx = (e1y * f2y - e2y * f1y) / det, yy = (e2y * f1x - e1y * f2x) / det;
  cairo_matrix_init(&map, xx, yx, xy, yy, i0[0] - (xx * a.position.x + xy * a.position.y),
                    i0[1] - (yx * a.position.x + yy * a.position.y));
  return true;
}

bool SameMap(const cairo_matrix_t& p, const cairo_matrix_t& q) {
  const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)}); };
  return near(p.xx, q.xx) && near(p.yx, q.yx) && near(p.xy, q.xy) && near(p.yy, q.yy) && near(p.x0, q.x0) &&
         near(p.y0, q.y0);
}

void TrianglePath(cairo_t* cr, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  cairo_move_to(cr, a.position.x, a.position.y);
  cairo_line_to(cr, b.position.x, b.position.y);
  cairo_line_to(cr, c.position.x, c.position.y);
  cairo_close_path(cr);
}

// The triangles of a mesh by number: their corners, mean tint and path.
struct MeshTriangles {
  const MeshData& mesh;
  std::size_t count() const { return mesh.indices.size() / 3; }
  const UiVertex& at(std::size_t t, int k) const { return mesh.vertices[mesh.indices[t * 3 + static_cast<std::size_t>(k)]]; }
  Color tint(std::size_t t) const { return MeanTint(at(t, 0), at(t, 1), at(t, 2)); }
  void path(cairo_t* cr, std::size_t t) const { TrianglePath(cr, at(t, 0), at(t, 1), at(t, 2)); }
};

// Fills triangle t and the neighbours after it of the same tint for which more(t) holds, as one
// path (so no seam shows along their shared edges); returns the triangle after the run.
template <class More>
std::size_t FillRun(cairo_t* cr, const MeshTriangles& tris, std::size_t t, More more) {
  const Color tint = tris.tint(t);
  cairo_new_path(cr);
  std::size_t end = t;
  do {
    tris.path(cr, end);
    ++end;
  } while (end < tris.count() && tris.tint(end) == tint && more(end));
  SetColor(cr, tint);
  cairo_fill(cr);
  return end;
}

// A textured mesh: each run of neighbouring triangles that map the texture alike is clipped as
// one path and painted with the texture, sampled as the texture's filter and wrap say and
// multiplied by the run's first triangle's tint. Triangles whose coordinates map nothing are
// filled with their tint.
void DrawTexturedMesh(cairo_t* cr, const MeshData& mesh) {
  const PixelView view = mesh.texture->SampleView();
  const MeshTriangles tris{mesh};
  const auto mapping = [&](std::size_t t, cairo_matrix_t& map) {
    return !view.empty() && TriangleToImage(tris.at(t, 0), tris.at(t, 1), tris.at(t, 2), view.width, view.height, map);
  };
  std::size_t t = 0;
  while (t < tris.count()) {
    cairo_matrix_t map;
    if (!mapping(t, map)) {
      t = FillRun(cr, tris, t, [&](std::size_t next) {
        cairo_matrix_t unused;
        return !mapping(next, unused);
      });
      continue;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    std::size_t end = t;
    cairo_matrix_t next;
    do {
      tris.path(cr, end);
      ++end;
    } while (end < tris.count() && mapping(end, next) && SameMap(map, next));
    cairo_clip(cr);
    if (cairo_surface_t* image = TintedImage(*mesh.texture, tris.tint(t))) {
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
      cairo_pattern_set_matrix(pattern, &map);
      cairo_pattern_set_filter(pattern, mesh.texture->filterMode() == FilterMode::Point ? CAIRO_FILTER_NEAREST
                                                                                        : CAIRO_FILTER_BILINEAR);
      const TextureWrapMode wrap = mesh.texture->wrapMode();
      cairo_pattern_set_extend(pattern, wrap == TextureWrapMode::Repeat   ? CAIRO_EXTEND_REPEAT
                                        : wrap == TextureWrapMode::Mirror ? CAIRO_EXTEND_REFLECT
                                                                          : CAIRO_EXTEND_PAD);
      cairo_set_source(cr, pattern);
      cairo_paint(cr);
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(image);
    }
    cairo_restore(cr);
    t = end;
  }
}

// A mesh without texture: runs of neighbouring triangles of one tint filled as one path.
void DrawTintedMesh(cairo_t* cr, const MeshData& mesh) {
  const MeshTriangles tris{mesh};
  for (std::size_t t = 0; t < tris.count();) t = FillRun(cr, tris, t, [](std::size_t) { return true; });
}

// The tangent arc of canvas arcTo from the current point through p1 towards p2.
void ArcTo(cairo_t* cr, double x1, double y1, double x2, double y2, double r) {
  double x0 = x1, y0 = y1;
  if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
  const double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  const double cross = ax * by - ay * bx;
  if (la < 1e-9 || lb < 1e-9 || std::abs(cross) < 1e-9 || r <= 0) {
    cairo_line_to(cr, x1, y1);
    return;
  }
  const double cosT = (ax * bx + ay * by) / (la * lb);
  const double theta = std::acos(std::clamp(cosT, -1.0, 1.0));
  const double d = r / std::tan(theta / 2);
  const double t1x = x1 + ax / la * d, t1y = y1 + ay / la * d;
  const double t2x = x1 + bx / lb * d, t2y = y1 + by / lb * d;
  const double bisx = ax / la + bx / lb, bisy = ay / la + by / lb;
  const double lbis = std::hypot(bisx, bisy);
  const double c = r / std::sin(theta / 2);
  const double cx = x1 + bisx / lbis * c, cy = y1 + bisy / lbis * c;
  cairo_line_to(cr, t1x, t1y);
  const double a0 = std::atan2(t1y - cy, t1x - cx), a1 = std::atan2(t2y - cy, t2x - cx);
  if (cross > 0) cairo_arc_negative(cr, cx, cy, r, a0, a1);
  else cairo_arc(cr, cx, cy, r, a0, a1);
}

void StrokeGradient(cairo_t* cr, const Gradient& gradient) {
  cairo_path_t* path = cairo_copy_path_flat(cr);
  // Total length first, then each short segment in the colour at its middle.
  double total = 0, lastX = 0, lastY = 0;
  for (int pass = 0; pass < 2; ++pass) {
    double walked = 0;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      const cairo_path_data_t& d = path->data[i];
      if (d.header.type == CAIRO_PATH_MOVE_TO) {
        lastX = path->data[i + 1].point.x;
        lastY = path->data[i + 1].point.y;
      } else if (d.header.type == CAIRO_PATH_LINE_TO) {
        const double x = path->data[i + 1].point.x, y = path->data[i + 1].point.y;
        const double len = std::hypot(x - lastX, y - lastY);
        if (pass == 1 && len > 0) {
          const float t = total > 0 ? static_cast<float>((walked + len / 2) / total) : 0.0f;
          SetColor(cr, gradient.Evaluate(t));
          cairo_new_path(cr);
          cairo_move_to(cr, lastX, lastY);
          cairo_line_to(cr, x, y);
          cairo_stroke(cr);
        }
        walked += len;
        lastX = x;
        lastY = y;
      }
    }
    total = walked;
  }
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

// A linear gradient fill of the current path (kept). The gradient is sampled into evenly spaced
// stops, so blended, perceptual and fixed gradients all come out as they evaluate; a line of no
// length fills with the start colour.
void FillGradient(cairo_t* cr, const Gradient& gradient, Vector2 start, Vector2 end) {
  if (start.x == end.x && start.y == end.y) {
    SetColor(cr, gradient.Evaluate(0.0f));
    cairo_fill_preserve(cr);
    return;
  }
  constexpr int kSegments = 64;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  for (int i = 0; i <= kSegments; ++i) {
    const float t = static_cast<float>(i) / kSegments;
    const Color c = gradient.Evaluate(t);
    cairo_pattern_add_color_stop_rgba(pattern, t, c.r, c.g, c.b, c.a);
  }
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(pattern);
}

void Replay(cairo_t* cr, const DisplayList& list) {
  cairo_new_path(cr);
  for (const PaintCommand& c : list.commands) {
    const float* v = c.v;
    switch (c.op) {
      case PaintOp::BeginPath: cairo_new_path(cr); break;
      case PaintOp::MoveTo: cairo_move_to(cr, v[0], v[1]); break;
      case PaintOp::LineTo: cairo_line_to(cr, v[0], v[1]); break;
      case PaintOp::Arc: {
        const double a0 = v[3] * kPi / 180, a1 = v[4] * kPi / 180;
        if (c.flag) cairo_arc_negative(cr, v[0], v[1], std::max(0.0f, v[2]), a0, a1);
        else cairo_arc(cr, v[0], v[1], std::max(0.0f, v[2]), a0, a1);
        break;
      }
      case PaintOp::ArcTo: ArcTo(cr, v[0], v[1], v[2], v[3], v[4]); break;
      case PaintOp::BezierCurveTo: cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case PaintOp::QuadraticCurveTo: {
        double x0 = v[0], y0 = v[1];
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
        cairo_curve_to(cr, x0 + 2.0 / 3 * (v[0] - x0), y0 + 2.0 / 3 * (v[1] - y0), v[2] + 2.0 / 3 * (v[0] - v[2]),
                       v[3] + 2.0 / 3 * (v[1] - v[3]), v[2], v[3]);
        break;
      }
      case PaintOp::ClosePath: cairo_close_path(cr); break;
      case PaintOp::Stroke: {
        const PaintState& s = list.states[static_cast<std::size_t>(c.index)];
        cairo_set_line_width(cr, std::max(0.0f, s.lineWidth));
        cairo_set_line_cap(cr, s.lineCap == LineCap::Round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s.lineJoin == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                : s.lineJoin == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
        if (s.strokeGradient >= 0) {
          StrokeGradient(cr, list.gradients[static_cast<std::size_t>(s.strokeGradient)]);
        } else {
          SetColor(cr, s.strokeColor);
          cairo_stroke_preserve(cr);
        }
        break;
      }
      case PaintOp::Fill: {
        const PaintState& s = list.states[static_cast<std::size_t>(c.index)];
        if (s.fillGradient >= 0) {
          FillGradient(cr, list.gradients[static_cast<std::size_t>(s.fillGradient)], s.fillGradientStart,
                       s.fillGradientEnd);
        } else {
          SetColor(cr, s.fillColor);
          cairo_fill_preserve(cr);
        }
        break;
      }
      case PaintOp::Text: {
        const TextRun& run = list.texts[static_cast<std::size_t>(c.index)];
        static TextLayout layout;
        TextStyle style;
        style.fontSize = run.fontSize;
        style.color = run.color;
        layout.Build(run.text, style);
        layout.Offset(run.position);
        cairo_save(cr);
        DrawGlyphs(cr, layout.glyphs());
        cairo_restore(cr);
        break;
      }
      case PaintOp::Mesh: {
        const MeshData& mesh = list.meshes[static_cast<std::size_t>(c.index)];
        cairo_save(cr);
        cairo_new_path(cr);
        if (mesh.texture) {
          if (gSampled != nullptr && !mesh.vertices.empty()) {
            float x0 = mesh.vertices[0].position.x, y0 = mesh.vertices[0].position.y, x1 = x0, y1 = y0;
            for (const UiVertex& vertex : mesh.vertices) {
              x0 = std::min(x0, vertex.position.x);
              y0 = std::min(y0, vertex.position.y);
              x1 = std::max(x1, vertex.position.x);
              y1 = std::max(y1, vertex.position.y);
            }
            NoteSampled(mesh.texture, cr, x0, y0, x1, y1);
          }
          NoteNotView(mesh.texture);
          DrawTexturedMesh(cr, mesh);
        } else {
          DrawTintedMesh(cr, mesh);
        }
        cairo_restore(cr);
        break;
      }
    }
  }
  cairo_new_path(cr);
}

// A top-layer element met on the tree walk, with the transformation of its parent's space.
struct TopLayerEntry {
  VisualElement* element;
  cairo_matrix_t parentMatrix;
};
// The top-layer elements of the drawing in progress, in tree order (main thread only; kept, so a
// repaint allocates nothing once it has grown).
std::vector<TopLayerEntry> gTopLayer;

void DrawElement(cairo_t* cr, VisualElement& e) {
  const ComputedStyle& s = e.computedStyle();
  if (s.display() == DisplayStyle::None) return;
  const int index = gPaintIndex++;
  // Of a live view's layers, the element showing the picture paints its background colour under
  // it and the rest of itself over it; the elements before it are under, those after over.
  const bool paintsBackground = gPart == PaintPart::All || (gPart == PaintPart::Under && index <= gSplitAt) ||
                                (gPart == PaintPart::Over && index > gSplitAt);
  const bool paintsImage = gPart == PaintPart::All || (gPart == PaintPart::Under && index < gSplitAt) ||
                           (gPart == PaintPart::Over && index > gSplitAt);
  const bool paintsRest = gPart == PaintPart::All || (gPart == PaintPart::Under && index < gSplitAt) ||
                          (gPart == PaintPart::Over && index >= gSplitAt);
  cairo_save(cr);
  const VisualElement::Affine m = e.localTransform();
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
  cairo_transform(cr, &matrix);
  const float opacity = std::clamp(s.opacity(), 0.0f, 1.0f);
  if (opacity <= 0.0f) {
    cairo_restore(cr);
    return;
  }
  if (opacity < 1.0f) {
    cairo_push_group(cr);
    ++gGroupDepth;
  }

  const Rect box = e.localBound();
  const Radii r = RadiiOf(s, box);
  if (s.visibility() == Visibility::Visible && box.width > 0 && box.height > 0) {
    const Color bg = s.backgroundColor();
    if (bg.a > 0 && paintsBackground) {
      RoundedRect(cr, 0, 0, box.width, box.height, r.tl, r.tr, r.br, r.bl);
      SetColor(cr, bg);
      cairo_fill(cr);
    }
    if (s.backgroundImage && paintsImage) {
      NoteSampled(s.backgroundImage, cr, 0, 0, box.width, box.height);
      NoteView(s.backgroundImage, cr, index, box, {r.tl, r.tr, r.br, r.bl},
               s.ColorOf(StyleProperty::BackgroundImageTintColor));
      cairo_save(cr);
      RoundedRect(cr, 0, 0, box.width, box.height, r.tl, r.tr, r.br, r.bl);
      cairo_clip(cr);
      DrawImage(cr, *s.backgroundImage, box, s.ColorOf(StyleProperty::BackgroundImageTintColor));
      cairo_restore(cr);
    }
    const double bl = s.Number(StyleProperty::BorderLeftWidth), bt = s.Number(StyleProperty::BorderTopWidth);
    const double br = s.Number(StyleProperty::BorderRightWidth), bb = s.Number(StyleProperty::BorderBottomWidth);
    if ((bl > 0 || bt > 0 || br > 0 || bb > 0) && s.ColorOf(StyleProperty::BorderColor).a > 0 && paintsRest) {
      // The ring between the outer rounded box and the inner one.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      RoundedRect(cr, 0, 0, box.width, box.height, r.tl, r.tr, r.br, r.bl);
      RoundedRect(cr, bl, bt, std::max(0.0, box.width - bl - br), std::max(0.0, box.height - bt - bb),
                  std::max(0.0, r.tl - std::max(bl, bt)), std::max(0.0, r.tr - std::max(br, bt)),
                  std::max(0.0, r.br - std::max(br, bb)), std::max(0.0, r.bl - std::max(bl, bb)));
      SetColor(cr, s.ColorOf(StyleProperty::BorderColor));
      cairo_fill(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    auto* text = dynamic_cast<TextElement*>(&e);
    if (text != nullptr && paintsRest) {
      cairo_save(cr);
      DrawGlyphs(cr, text->layoutForDrawing().glyphs());
      cairo_restore(cr);
    }
    if (!e.displayList().empty() && paintsRest) {
      cairo_save(cr);
      Replay(cr, e.displayList());
      cairo_restore(cr);
    }
  }
  if (s.Enum<Overflow>(StyleProperty::Overflow) == Overflow::Hidden) {
    RoundedRect(cr, 0, 0, box.width, box.height, r.tl, r.tr, r.br, r.bl);
    cairo_clip(cr);
  }
  for (const auto& child : e.Children()) {
    if (!child->topLayer) {
      DrawElement(cr, *child);
      continue;
    }
    // Drawn once the rest of the tree is, outside this element's clip and opacity group.
    TopLayerEntry entry{child.get(), {}};
    cairo_get_matrix(cr, &entry.parentMatrix);
    gTopLayer.push_back(entry);
  }

  if (opacity < 1.0f) {
    --gGroupDepth;
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

Ref<Texture2D> ToTexture(cairo_surface_t* surface, int x0, int y0, int width, int height) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int surfaceW = cairo_image_surface_get_width(surface), surfaceH = cairo_image_surface_get_height(surface);
  std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      Color32 c(0, 0, 0, 0);
      if (sx >= 0 && sy >= 0 && sx < surfaceW && sy < surfaceH) {
        const auto p = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(sy) * stride + sx * 4);
        const std::uint32_t a = p >> 24;
        // Undo cairo's premultiplied alpha.
        const auto un = [a](std::uint32_t v) { return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (v * 255 + a / 2) / a)); };
        c = Color32(un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), static_cast<std::uint8_t>(a));
      }
      // Texture rows start at the bottom.
      pixels[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = c;
    }
  }
  Ref<Texture2D> texture = Texture2D::Create(width, height);
  texture->SetPixels32(pixels);
  texture->Apply();
  return texture;
}

struct Surface {
  cairo_surface_t* surface = nullptr;
  ~Surface() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

// Brings the panel up to date and gives its size in pixels (ArgumentException when out of range).
void PreparePanel(Panel& panel, int& width, int& height) {
  panel.UpdateStylesAndLayout();
  panel.Repaint();
  const Vector2 size = panel.panelSize();
  width = static_cast<int>(std::lround(size.x * panel.scale()));
  height = static_cast<int>(std::lround(size.y * panel.scale()));
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    throw ArgumentException("UiRasterizer: panel size out of range");
  }
}

// Draws the panel's tree onto surface, whose pixel (0, 0) is the panel's pixel origin.
void DrawTree(Panel& panel, cairo_surface_t* surface, Vector2 origin = Vector2(0, 0)) {
  gPaintIndex = 0;
  gGroupDepth = 0;
  gOriginX = origin.x;
  gOriginY = origin.y;
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, -origin.x, -origin.y);
  cairo_scale(cr, panel.scale(), panel.scale());
  gTopLayer.clear();
  DrawElement(cr, panel.visualTree());
  // The top layer over everything else, in tree order; one nested in another joins the list as
  // its holder is drawn, so it lands above it.
  for (std::size_t i = 0; i < gTopLayer.size(); ++i) {
    const TopLayerEntry entry = gTopLayer[i];
    cairo_save(cr);
    cairo_set_matrix(cr, &entry.parentMatrix);
    DrawElement(cr, *entry.element);
    cairo_restore(cr);
  }
  gTopLayer.clear();
  cairo_destroy(cr);
}

// One of a live view's layers within its reach, on transparent, into `into`.
// With `within` (inside the reach, the layer drawn before), only there.
void DrawViewLayer(Panel& panel, const PanelImage::ViewLayers& view, PaintPart part, std::vector<std::uint32_t>& into,
                   const PanelImage::Region* within = nullptr) {
  const PanelImage::Region& reach = view.reach;
  const int width = reach.x1 - reach.x0, height = reach.y1 - reach.y0;
  PanelImage::Region target = reach;
  if (within != nullptr && into.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    target = *within;
    for (int y = target.y0; y < target.y1; ++y) {
      const auto row = into.begin() + static_cast<std::ptrdiff_t>(y - reach.y0) * width;
      std::fill(row + (target.x0 - reach.x0), row + (target.x1 - reach.x0), 0u);
    }
  } else {
    into.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(into.data() + static_cast<std::ptrdiff_t>(target.y0 - reach.y0) * width + (target.x0 - reach.x0)),
      CAIRO_FORMAT_ARGB32, target.x1 - target.x0, target.y1 - target.y0, width * 4);
  struct Part {
    Part(PaintPart drawn, int at) {
      gPart = drawn;
      gSplitAt = at;
    }
    ~Part() {
      gPart = PaintPart::All;
      gSplitAt = -1;
    }
  } scoped(part, view.element);
  DrawTree(panel, surface, Vector2(static_cast<float>(target.x0), static_cast<float>(target.y0)));
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

bool Overlap(const PanelImage::Region& a, const PanelImage::Region& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PanelImage::Region Intersection(const PanelImage::Region& a, const PanelImage::Region& b) {
  return PanelImage::Region{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// After a whole drawing (part null): each live view's reach, the views no longer shown dropped,
// and every view's layers out of date. After a part: the layers that stood for the image drawn
// at paint version `before` stand for it still, but where the part touches their reach (they may
// hold what the part drew again), which they note as stale. Layers are drawn only when a new
// picture needs them (UiRasterizer::RedrawViews), so a panel whose UI changes every frame pays
// nothing for them.
void MarkViewLayers(PanelImage& image, const PanelImage::Region* part, std::uint64_t before) {
  if (part == nullptr) {
    std::erase_if(image.views, [](const PanelImage::ViewLayers& view) { return !view.noted; });
  }
  for (PanelImage::ViewLayers& view : image.views) {
    view.noted = false;
    if (part == nullptr) {
      view.paintVersion = 0;
      view.reach = PanelImage::Region{};
      const auto texture = view.texture.lock();
      for (const PanelImage::SampledTexture& sampled : image.textures) {
        if (sampled.texture.lock() == texture) view.reach = sampled.reach;
      }
      if (view.reach.empty()) view.layered = false;
    } else if (view.paintVersion != 0 && view.paintVersion == before) {
      view.paintVersion = image.paintVersion;
      if (Overlap(*part, view.reach)) view.stale.Add(Intersection(*part, view.reach));
    } else if (Overlap(*part, view.reach)) {
      view.paintVersion = 0;
    }
  }
}

void DrawPanel(Panel& panel, Surface& out, int& width, int& height) {
  PreparePanel(panel, width, height);
  out.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  DrawTree(panel, out.surface);
}

}  // namespace

Ref<Texture2D> UiRasterizer::RenderPanel(Panel& panel) {
  Surface surface;
  int width = 0, height = 0;
  DrawPanel(panel, surface, width, height);
  return ToTexture(surface.surface, 0, 0, width, height);
}

Ref<Texture2D> UiRasterizer::RenderElement(Panel& panel, VisualElement& element) {
  Surface surface;
  int width = 0, height = 0;
  DrawPanel(panel, surface, width, height);
  const Rect b = element.worldBound();
  const float scale = panel.scale();
  const int x0 = static_cast<int>(std::floor(b.x * scale)), y0 = static_cast<int>(std::floor(b.y * scale));
  const int x1 = static_cast<int>(std::ceil((b.x + b.width) * scale)), y1 = static_cast<int>(std::ceil((b.y + b.height) * scale));
  return ToTexture(surface.surface, x0, y0, std::clamp(x1 - x0, 1, kMaxSide), std::clamp(y1 - y0, 1, kMaxSide));
}

PanelImage::Region UiRasterizer::RenderPanelImage(Panel& panel, PanelImage& image, const PanelImage::Region* region) {
  int width = 0, height = 0;
  PreparePanel(panel, width, height);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::uint64_t before = image.paintVersion;
  PanelImage::Region part;
  if (region != nullptr && width == image.width && height == image.height &&
      image.pixels.size() == count) {
    part = PanelImage::Region{std::clamp(region->x0, 0, width), std::clamp(region->y0, 0, height),
                              std::clamp(region->x1, 0, width), std::clamp(region->y1, 0, height)};
    if (part.empty()) {
      image.paintVersion = panel.paintVersion();
      MarkViewLayers(image, &part, before);
      return part;
    }
  } else {
    region = nullptr;
  }
  // The live views whose pictures changed stay noted as changed after a part: the part drew
  // their new pictures only within it.
  gChangedViews.clear();
  if (region != nullptr) {
    for (const PanelImage::SampledTexture& sampled : image.textures) {
      const auto texture = sampled.texture.lock();
      if (!PanelImage::Changed(sampled) || !texture) continue;
      for (const PanelImage::ViewLayers& view : image.views) {
        const bool within = part.x0 <= view.reach.x0 && part.y0 <= view.reach.y0 && view.reach.x1 <= part.x1 &&
                            view.reach.y1 <= part.y1;
        if (view.layered && !within && view.texture.lock() == texture) gChangedViews.emplace_back(texture.get(), sampled.contentVersion);
      }
    }
    for (int y = part.y0; y < part.y1; ++y) {
      std::fill(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + part.x0,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + part.x1, 0u);
    }
  } else {
    // Cleared to transparent, in place: the vector keeps its memory across frames of one size.
    image.pixels.assign(count, 0u);
    image.width = width;
    image.height = height;
  }
  // The whole tree is walked either way, so every sampled texture is noted again.
  image.textures.clear();
  gImageWidth = width;
  gImageHeight = height;
  gPartViews.clear();
  gNotePartViews = region != nullptr;
  // Rows of 4-byte pixels need no padding, so cairo draws straight into the vector; a region as
  // an image of its own over the same memory (its rows a whole image row apart), shifted by whole
  // pixels so that every shape lands on the same pixel grid as in a whole drawing.
  const PanelImage::Region target = region != nullptr ? part : PanelImage::Region{0, 0, width, height};
  {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.pixels.data() + static_cast<std::ptrdiff_t>(target.y0) * width + target.x0),
        CAIRO_FORMAT_ARGB32, target.x1 - target.x0, target.y1 - target.y0, width * 4);
    for (PanelImage::ViewLayers& view : image.views) view.noted = false;
    struct Drawing {
      cairo_surface_t* surface;
      Drawing(cairo_surface_t* s, PanelImage& into, bool whole) : surface(s) {
        gSampled = &into.textures;
        gViews = whole ? &into.views : nullptr;
      }
      ~Drawing() {
        gSampled = nullptr;
        gViews = nullptr;
        gNotePartViews = false;
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
      }
    } drawing(surface, image, region == nullptr);
    DrawTree(panel, surface, Vector2(static_cast<float>(target.x0), static_cast<float>(target.y0)));
  }
  if (region != nullptr) {
    // A view whose element moved in the paint order, or whose picture reaches other pixels: its
    // layers and the part cannot be trusted together, so the panel is drawn whole.
    for (const PanelImage::ViewLayers& view : image.views) {
      if (!view.layered) continue;
      const auto texture = view.texture.lock();
      const auto shown = std::find_if(gPartViews.begin(), gPartViews.end(), [&](const auto& p) { return p.first == texture.get(); });
      const auto sampled = std::find_if(image.textures.begin(), image.textures.end(),
                                        [&](const PanelImage::SampledTexture& t) { return t.texture.lock() == texture; });
      const bool same = shown != gPartViews.end() && shown->second == view.element && sampled != image.textures.end() &&
                        sampled->reach.x0 == view.reach.x0 && sampled->reach.y0 == view.reach.y0 &&
                        sampled->reach.x1 == view.reach.x1 && sampled->reach.y1 == view.reach.y1;
      if (!same) return RenderPanelImage(panel, image, nullptr);
    }
    for (PanelImage::SampledTexture& sampled : image.textures) {
      const Texture* texture = sampled.texture.lock().get();
      for (const auto& [changed, version] : gChangedViews) {
        if (changed == texture) sampled.contentVersion = version;
      }
    }
  }
  // Read after drawing: what the drawing's own update marked is part of this image.
  image.paintVersion = panel.paintVersion();
  MarkViewLayers(image, region != nullptr ? &part : nullptr, before);
  return target;
}

bool UiRasterizer::CanRedrawViews(const PanelImage& image) {
  bool any = false;
  for (const PanelImage::SampledTexture& sampled : image.textures) {
    if (!PanelImage::Changed(sampled)) continue;
    const std::shared_ptr<const Texture> texture = sampled.texture.lock();
    if (!texture || texture->IsDestroyed()) return false;
    const auto view = std::find_if(image.views.begin(), image.views.end(), [&](const PanelImage::ViewLayers& v) {
      return v.texture.lock() == texture;
    });
    if (view == image.views.end() || !view->layered) return false;
    // Two changed pictures within each other's reach: each one's layers hold the other's old one.
    for (const PanelImage::SampledTexture& other : image.textures) {
      if (&other != &sampled && PanelImage::Changed(other) && Overlap(other.reach, view->reach)) return false;
    }
    any = true;
  }
  return any;
}

PanelImage::Region UiRasterizer::RedrawViews(Panel& panel, PanelImage& image) {
  PanelImage::Region changed;
  if (!CanRedrawViews(image)) return changed;
  for (PanelImage::SampledTexture& sampled : image.textures) {
    if (!PanelImage::Changed(sampled)) continue;
    const std::shared_ptr<const Texture> texture = sampled.texture.lock();
    PanelImage::ViewLayers& view = *std::find_if(image.views.begin(), image.views.end(),
                                                 [&](const PanelImage::ViewLayers& v) { return v.texture.lock() == texture; });
    if (view.paintVersion != image.paintVersion) {
      DrawViewLayer(panel, view, PaintPart::Under, view.under);
      DrawViewLayer(panel, view, PaintPart::Over, view.over);
      view.paintVersion = image.paintVersion;
      view.stale = PanelImage::Region{};
      ++view.layerDrawings;
    } else if (!view.stale.empty()) {
      const PanelImage::Region within = Intersection(view.stale, view.reach);
      if (!within.empty()) {
        DrawViewLayer(panel, view, PaintPart::Under, view.under, &within);
        DrawViewLayer(panel, view, PaintPart::Over, view.over, &within);
        ++view.partLayerDrawings;
      }
      view.stale = PanelImage::Region{};
    }
    const PanelImage::Region& reach = view.reach;
    const int width = reach.x1 - reach.x0, height = reach.y1 - reach.y0;
    std::uint32_t* const origin = image.pixels.data() + static_cast<std::ptrdiff_t>(reach.y0) * image.width + reach.x0;
    for (int y = 0; y < height; ++y) {
      std::copy_n(view.under.data() + static_cast<std::ptrdiff_t>(y) * width, width, origin + static_cast<std::ptrdiff_t>(y) * image.width);
    }
    cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(origin),
                                                                  CAIRO_FORMAT_ARGB32, width, height, image.width * 4);
    cairo_t* cr = cairo_create(target);
    // The picture as the element's drawing puts it (see DrawElement and DrawImage).
    const PixelView pixels = texture->SampleView();
    if (!pixels.empty() && pixels.width <= kMaxSide && pixels.height <= kMaxSide) {
      view.picture.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
      const Color tint(view.tint[0], view.tint[1], view.tint[2], view.tint[3]);
      TintedPixels(pixels, tint, reinterpret_cast<unsigned char*>(view.picture.data()), pixels.width * 4);
      cairo_surface_t* picture = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(view.picture.data()),
                                                                     CAIRO_FORMAT_ARGB32, pixels.width, pixels.height, pixels.width * 4);
      cairo_save(cr);
      cairo_translate(cr, -reach.x0, -reach.y0);
      cairo_matrix_t matrix;
      cairo_matrix_init(&matrix, view.matrix[0], view.matrix[1], view.matrix[2], view.matrix[3], view.matrix[4], view.matrix[5]);
      cairo_transform(cr, &matrix);
      RoundedRect(cr, 0, 0, view.boxWidth, view.boxHeight, view.radii[0], view.radii[1], view.radii[2], view.radii[3]);
      cairo_clip(cr);
      cairo_translate(cr, view.boxX, view.boxY);
      cairo_scale(cr, view.boxWidth / pixels.width, view.boxHeight / pixels.height);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(picture);
    }
    cairo_surface_t* over = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(view.over.data()),
                                                                CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_set_source_surface(cr, over, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(over);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    sampled.contentVersion = texture->contentVersion();
    changed.Add(reach);
    // The other views within its reach hold its old picture in their layers.
    for (PanelImage::ViewLayers& other : image.views) {
      if (&other != &view && Overlap(other.reach, reach)) other.paintVersion = 0;
    }
  }
  return changed;
}

void UiRasterizer::WritePng(const Texture2D& texture, const std::string& path) { texture.WritePng(path); }

std::string UiRasterizer::DumpTree(VisualElement& root) {
  std::ostringstream out;
  std::function<void(VisualElement&, int)> dump = [&](VisualElement& e, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << e.typeName();
    if (!e.name().empty()) out << " #" << e.name();
    for (const auto& c : e.GetClasses()) out << " ." << c;
    const Rect r = e.layout();
    out << " (" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
    if (e.computedStyle().display() == DisplayStyle::None) out << " hidden";
    if (auto* t = dynamic_cast<TextElement*>(&e); t != nullptr && !t->text().empty()) out << " \"" << t->text() << "\"";
    out << "\n";
    for (const auto& child : e.Children()) dump(*child, depth + 1);
  };
  dump(root, 0);
  return out.str();
}

}  // namespace engine
