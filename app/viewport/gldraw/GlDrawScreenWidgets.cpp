/*
 * Each instrument is composed of two screen primitives: first the frame or disc, then the moving
 * part. Nothing is kept between calls; positions come from the arguments and, for the dial and
 * stick indicator, the current screen proportions.
 */
#include "app/viewport/gldraw/GlDrawScreenWidgets.h"

#include <cmath>

#include "app/viewport/gldraw/GlDrawScreen.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace {

using engine::Color;
using engine::Vector2;

// Screen height over width: turns a length in screen heights into one in screen widths.
float HeightOverWidth() {
  // Casting before dividing keeps the fraction: 1080 over 1920 gives 0.5625, where integer
  // division would give 0.
  return static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
}

// Where a handle of extent `handle` sits along a box of extent `box` for value.
float HandleOffset(float box, float handle, float value) {
  const float offset = value * box;
  // For box 0.4, handle 0.1 and value 0.5 this is 0.3 × 0.5 + 0.05 = 0.2, the middle. The test
  // avoids dividing by a zero box.
  return box != 0.0f ? (box - handle) * (offset / box) + handle / 2 : offset;
}

}  // namespace

void GlDrawScreenProgress(Vector2 c, Vector2 s, float t, Color frameColor, float value, Color fillColor) {
  const float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  GlDrawScreenFrame(c, s, t, frameColor);
  // The rectangle is placed by its centre, so it shifts by half the fill's own width to keep the
  // left edge fixed.
  GlDrawScreenRect({c.x - s.x / 2 + s.x * v / 2, c.y}, {s.x * v, s.y}, fillColor);
}

void GlDrawScreenSliderX(Vector2 c, Vector2 s, float t, Color frameColor, float value, float handleWidth,
                         Color handleColor) {
  GlDrawScreenFrame(c, s, t, frameColor);
  GlDrawScreenRect({c.x - s.x / 2 + HandleOffset(s.x, handleWidth, value), c.y}, {handleWidth, s.y}, handleColor);
}

void GlDrawScreenSliderY(Vector2 c, Vector2 s, float t, Color frameColor, float value, float handleHeight,
                         Color handleColor) {
  GlDrawScreenFrame(c, s, t, frameColor);
  GlDrawScreenRect({c.x, c.y - s.y / 2 + HandleOffset(s.y, handleHeight, value)}, {s.x, handleHeight}, handleColor);
}

void GlDrawScreenDial(Vector2 c, float size, Color discColor, float angleDegrees, float handLengthFactor,
                      Color handColor) {
  const float a = engine::Mathf::Repeat(angleDegrees, 360.0f) * engine::Mathf::Deg2Rad;
  GlDrawScreenDisc(c, size, discColor);
  const float length = size * handLengthFactor;
  // Sine on x and cosine on y make 0 degrees point up and 90 right.
  const Vector2 tip = c + Vector2(length * std::sin(a) * HeightOverWidth(), length * std::cos(a));
  // A negative length factor flips the hand, while fabs keeps its width positive.
  GlDrawScreenTaperedLine(c, tip, std::fabs(length) / 5, 0.0f, handColor);
}

void GlDrawScreenStickIndicator(Vector2 c, float size, Vector2 offset, Color discColor, Color dotColor) {
  GlDrawScreenDisc(c, size, discColor);
  GlDrawScreenDisc(c + Vector2(offset.x * size * HeightOverWidth(), offset.y * size), size / 10, dotColor);
}

}  // namespace appweave
