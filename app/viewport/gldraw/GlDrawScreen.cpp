#include "app/viewport/gldraw/GlDrawScreen.h"

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/render/GL.h"

namespace appweave {

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

float ScreenW() { return static_cast<float>(engine::Screen::width()); }
float ScreenH() { return static_cast<float>(engine::Screen::height()); }

Vector2 ToPixels(Vector2 p) { return {p.x * ScreenW(), p.y * ScreenH()}; }

// The common prologue: only in a batch bound to the main camera (silently otherwise), and only
// inside a batch (logged); then the primitive and the colour.
bool Open(GlDrawMode mode, Color color) {
  if (!(GlDrawState::Instance().BatchCamera == engine::Camera::main())) return false;
  if (GlDrawNotInBatch()) return false;
  if (!GlDrawState::Instance().BatchCamera) return false;  // destroyed during the batch
  GlDrawSetMode(mode);
  engine::GL::Color(color);
  return true;
}

// A pixel of the screen placed just beyond the batch camera's near clip plane (read now), by the
// camera's screen-to-world conversion as the batch opened.
void Emit(Vector2 pixel) {
  const GlDrawState& s = GlDrawState::Instance();
  const float depth = s.BatchCamera->nearClipPlane() + s.ScreenDepthOffset;
  engine::GL::Vertex(s.ScreenMapping.ScreenToWorld(Vector3(pixel.x, pixel.y, depth)));
}

// A quarter turn of b − a, normalised (zero when too short).
Vector2 Across(Vector2 a, Vector2 b) {
  const Vector3 p(-(b.y - a.y), b.x - a.x, 0.0f);
  return Vector2(p.normalized());
}

void Quad(Vector2 a, Vector2 b, float startWidth, float endWidth, Color color) {
  if (!Open(GlDrawMode::Quads, color)) return;
  const Vector2 A = ToPixels(a), B = ToPixels(b);
  const Vector2 p = Across(A, B);
  const Vector2 o1 = p * (ScreenW() * startWidth * 0.5f);
  const Vector2 o2 = p * (ScreenW() * endWidth * 0.5f);
  Emit(A - o1);
  Emit(A + o1);
  Emit(B + o2);
  Emit(B - o2);
}

}  // namespace

void GlDrawScreenLine(Vector2 a, Vector2 b, Color color) {
  if (!Open(GlDrawMode::Lines, color)) return;
  Emit(ToPixels(a));
  Emit(ToPixels(b));
}

void GlDrawScreenThickLine(Vector2 a, Vector2 b, float width, Color color) { Quad(a, b, width, width, color); }

void GlDrawScreenTaperedLine(Vector2 a, Vector2 b, float startWidth, float endWidth, Color color) {
  Quad(a, b, startWidth, endWidth, color);
}

void GlDrawScreenRect(Vector2 centre, Vector2 size, Color color) {
  if (!Open(GlDrawMode::Quads, color)) return;
  const float cx = centre.x * ScreenW(), cy = centre.y * ScreenH();
  const float hx = size.x * ScreenW() * 0.5f, hy = size.y * ScreenH() * 0.5f;
  Emit({cx + hx, cy - hy});
  Emit({cx - hx, cy - hy});
  Emit({cx - hx, cy + hy});
  Emit({cx + hx, cy + hy});
}

void GlDrawScreenRectFramed(Vector2 centre, Vector2 size, Color fill, float frameThickness, Color frameColor) {
  GlDrawScreenRect(centre, size, fill);
  GlDrawScreenFrame(centre, size, frameThickness, frameColor);
}

void GlDrawScreenTriangle(Vector2 a, Vector2 b, Vector2 c, Color color) {
  if (!Open(GlDrawMode::Triangles, color)) return;
  Emit(ToPixels(a));
  Emit(ToPixels(b));
  Emit(ToPixels(c));
}

void GlDrawScreenDisc(Vector2 centre, float size, Color color) {
  if (!Open(GlDrawMode::Triangles, color)) return;
  const Vector2 c = ToPixels(centre);
  const float k = size * ScreenW();
  const auto& outline = GlDrawState::Instance().CircleOutline;
  // Consecutive outline points taken as a ring: where a segment's end repeats the next one's
  // start the triangle has no area.
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    Emit(c + Vector2(outline[i].x, outline[i].y) * k);
    Emit(c);
    Emit(c + Vector2(outline[i + 1].x, outline[i + 1].y) * k);
  }
}

void GlDrawScreenFrame(Vector2 c, Vector2 s, float t, Color color) {
  const auto aspect = [] { return ScreenW() / ScreenH(); };
  GlDrawScreenRect({c.x - s.x / 2 - t / 2, c.y}, {t, s.y}, color);
  GlDrawScreenRect({c.x + s.x / 2 + t / 2, c.y}, {t, s.y}, color);
  GlDrawScreenRect({c.x, c.y - s.y / 2 - t * aspect() / 2}, {s.x + 2 * t, t * aspect()}, color);
  GlDrawScreenRect({c.x, c.y + s.y / 2 + t * aspect() / 2}, {s.x + 2 * t, t * aspect()}, color);
}

void GlDrawScreenImage(const engine::Ref<engine::Texture>& texture, Vector2 centre, float widthFraction, Color tint) {
  // A texture of no width has no aspect: nothing to draw (nor a division by zero).
  if (!texture || texture->width() <= 0) return;
  const float w = ScreenW() * widthFraction;
  const float h = w * static_cast<float>(texture->height()) / static_cast<float>(texture->width());
  const float x = centre.x * ScreenW() - w / 2;
  const float y = centre.y * ScreenH() - h / 2;
  engine::GUI::DrawTexture(engine::Rect(x, y, w, h), texture, engine::ScaleMode::StretchToFill, true, 1.0f, tint, 0.0f,
                           100.0f);
}

engine::Rect GlScreenRectToPixels(float x, float y, float w, float h) {
  return engine::Rect(x * ScreenW(), y * ScreenH(), w * ScreenW(), h * ScreenH());
}

}  // namespace appweave
