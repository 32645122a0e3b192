/*
 * Draws line graphs and bar charts as screen overlays. The many public overloads only pack their
 * arguments into a Look (thin or thick, framed or not) and, for bars, a BarColors, then call
 * Graph, Graphs or Bars. Those draw the background box and optional frame first and lay the lines
 * over it, mapping values from min..max onto the box height. All output goes through the
 * GlDrawScreen functions, which decide for themselves whether the current batch allows drawing.
 */
#include "app/viewport/gldraw/GlDrawScreenGraphs.h"

#include "app/viewport/gldraw/GlColorFunctions.h"
#include "app/viewport/gldraw/GlDrawScreen.h"

namespace appweave {

namespace {

using engine::Color;
using engine::Vector2;

// How a graph draws: thin or thick lines, with or without a frame.
struct Look {
  bool thick = false;
  // Passed to GlDrawScreenThickLine as the line width; Bars also uses it, as a share of the box
  // width, to inset the outer bars. Unused while thick is false.
  float width = 0.0f;
  bool framed = false;
  float frameThickness = 0.0f;
  Color frameColor;
};

Look Thin() { return {}; }
// The initialisers are positional, so they depend on the order of Look's fields.
Look Thick(float width) { return {true, width, false, 0.0f, {}}; }
// Works on its own copy, so it can wrap either Thin() or Thick() and keep the line settings.
Look Framed(Look look, float thickness, Color color) {
  look.framed = true, look.frameThickness = thickness, look.frameColor = color;
  return look;
}

// Bars of one colour, or of a colour each (those without one are left out).
struct BarColors {
  // A view of the caller's colours, not a copy; they have to live until the draw call returns.
  std::span<const Color> each;
  // Tells an empty colour list, which draws no bars, from the single-colour form.
  bool perValue = false;
  Color one;
};

// Share of the box height for a value. With a range of 10 to 20, 15 gives 0.5 and 25 is held at 1,
// so a value beyond the range runs along the box edge.
float Height(float v, float min, float max) {
  const float t = GlRemap(v, min, max, 0.0f, 1.0f);
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The frame lies outside the rectangle, so it takes nothing from the area the values are plotted
// in.
void Box(Vector2 centre, Vector2 size, Color background, const Look& look) {
  GlDrawScreenRect(centre, size, background);
  if (look.framed) GlDrawScreenFrame(centre, size, look.frameThickness, look.frameColor);
}

void Segment(Vector2 a, Vector2 b, const Look& look, Color color) {
  if (look.thick) {
    GlDrawScreenThickLine(a, b, look.width, color);
  } else {
    GlDrawScreenLine(a, b, color);
  }
}

void Plot(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max, const Look& look,
          Color color) {
  // A single value has no segment to draw and would make the divisor below 0.
  if (values.size() < 2) return;
  const Vector2 origin = centre - size * 0.5f;
  const float last = static_cast<float>(values.size() - 1);
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    // The first value lands on the left edge and the last on the right. With a centre of 0.5 and a
    // size of 0.4 the origin is 0.3, and the middle one of three values falls at 0.3 + 0.5 × 0.4 =
    // 0.5.
    const Vector2 p = origin + Vector2(static_cast<float>(i) / last, Height(values[i], min, max)) * size;
    const Vector2 q = origin + Vector2(static_cast<float>(i + 1) / last, Height(values[i + 1], min, max)) * size;
    Segment(p, q, look, color);
  }
}

void Graph(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max, const Look& look,
           Color background, Color line) {
  Box(centre, size, background, look);
  Plot(values, centre, size, min, max, look, line);
}

void Graphs(GlSeries series, std::span<const Color> colors, Vector2 centre, Vector2 size, float min, float max,
            const Look& look, Color background) {
  // Drawn once, ahead of the loop: a box for each series would cover the lines already drawn.
  Box(centre, size, background, look);
  // Stops at the shorter list, so a series without a colour is left out and a spare colour is
  // ignored.
  for (size_t s = 0; s < series.size() && s < colors.size(); ++s) {
    Plot(series[s], centre, size, min, max, look, colors[s]);
  }
}

void Bars(std::span<const float> values, const BarColors& colors, Vector2 centre, Vector2 size, float min, float max,
          const Look& look, Color background) {
  Box(centre, size, background, look);
  const float bottom = centre.y - 0.5f * size.y;
  // The level that bars grow from. With min -1 and max 3 it lies at 1 / 4 of the height, and
  // negative values hang below it. An empty range would divide by zero, so the level is then the
  // bottom edge.
  const float zero = (max == min ? 0.0f : (0.0f - min) / (max - min)) * size.y + bottom;
  const float left = centre.x - 0.5f * size.x;
  const size_t n = values.size();
  for (size_t i = 0; i < n; ++i) {
    // Positions still depend on the number of values: five values with three colours give bars at
    // 0, 0.25 and 0.5 of the way, and the rest stays empty.
    if (colors.perValue && i >= colors.each.size()) break;
    // One bar stands at the middle (i / (count − 1) has no value there).
    const float along = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
    // Thick bars are squeezed into width..1 - width of the box. With a width of 0.05, three bars
    // stand at 0.05, 0.5 and 0.95 of it, where thin ones stand at 0, 0.5 and 1.
    const float x = look.thick ? left + (along * (1.0f - 2.0f * look.width) + look.width) * size.x : left + along * size.x;
    const float top = Height(values[i], min, max) * size.y + bottom;
    // A value of 0 within the range gives a segment of no length.
    Segment({x, zero}, {x, top}, look, colors.perValue ? colors.each[i] : colors.one);
  }
}

// The unused colour source stays empty; perValue tells Bars which one to read.
BarColors One(Color c) { return {{}, false, c}; }
BarColors Each(std::span<const Color> c) { return {c, true, {}}; }

}  // namespace

// The overloads differ by argument position: a float right after max is the line width, and a
// float after the colours is the frame thickness.
void GlDrawScreenGraph(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                       Color background, Color line) {
  Graph(values, centre, size, min, max, Thin(), background, line);
}
void GlDrawScreenGraph(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                       float lineWidth, Color background, Color line) {
  Graph(values, centre, size, min, max, Thick(lineWidth), background, line);
}
void GlDrawScreenGraph(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                       Color background, Color line, float frameThickness, Color frameColor) {
  Graph(values, centre, size, min, max, Framed(Thin(), frameThickness, frameColor), background, line);
}
void GlDrawScreenGraph(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                       float lineWidth, Color background, Color line, float frameThickness, Color frameColor) {
  Graph(values, centre, size, min, max, Framed(Thick(lineWidth), frameThickness, frameColor), background, line);
}

// Every series shares the same min and max, so their heights can be compared within the one box.
void GlDrawScreenGraphs(GlSeries series, std::span<const Color> colors, Vector2 centre, Vector2 size, float min,
                        float max, Color background) {
  Graphs(series, colors, centre, size, min, max, Thin(), background);
}
void GlDrawScreenGraphs(GlSeries series, std::span<const Color> colors, Vector2 centre, Vector2 size, float min,
                        float max, float lineWidth, Color background) {
  Graphs(series, colors, centre, size, min, max, Thick(lineWidth), background);
}
void GlDrawScreenGraphs(GlSeries series, std::span<const Color> colors, Vector2 centre, Vector2 size, float min,
                        float max, Color background, float frameThickness, Color frameColor) {
  Graphs(series, colors, centre, size, min, max, Framed(Thin(), frameThickness, frameColor), background);
}
void GlDrawScreenGraphs(GlSeries series, std::span<const Color> colors, Vector2 centre, Vector2 size, float min,
                        float max, float lineWidth, Color background, float frameThickness, Color frameColor) {
  Graphs(series, colors, centre, size, min, max, Framed(Thick(lineWidth), frameThickness, frameColor), background);
}

// One colour for all bars; the overloads taking a span of colours pair colour i with value i.
void GlDrawScreenBars(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                      Color background, Color barColor) {
  Bars(values, One(barColor), centre, size, min, max, Thin(), background);
}
void GlDrawScreenBars(std::span<const float> values, std::span<const Color> colors, Vector2 centre, Vector2 size,
                      float min, float max, Color background) {
  Bars(values, Each(colors), centre, size, min, max, Thin(), background);
}
void GlDrawScreenBars(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                      float barWidth, Color background, Color barColor) {
  Bars(values, One(barColor), centre, size, min, max, Thick(barWidth), background);
}
void GlDrawScreenBars(std::span<const float> values, std::span<const Color> colors, Vector2 centre, Vector2 size,
                      float min, float max, float barWidth, Color background) {
  Bars(values, Each(colors), centre, size, min, max, Thick(barWidth), background);
}
void GlDrawScreenBars(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                      Color background, Color barColor, float frameThickness, Color frameColor) {
  Bars(values, One(barColor), centre, size, min, max, Framed(Thin(), frameThickness, frameColor), background);
}
void GlDrawScreenBars(std::span<const float> values, std::span<const Color> colors, Vector2 centre, Vector2 size,
                      float min, float max, Color background, float frameThickness, Color frameColor) {
  Bars(values, Each(colors), centre, size, min, max, Framed(Thin(), frameThickness, frameColor), background);
}
void GlDrawScreenBars(std::span<const float> values, Vector2 centre, Vector2 size, float min, float max,
                      float barWidth, Color background, Color barColor, float frameThickness, Color frameColor) {
  Bars(values, One(barColor), centre, size, min, max, Framed(Thick(barWidth), frameThickness, frameColor),
       background);
}
void GlDrawScreenBars(std::span<const float> values, std::span<const Color> colors, Vector2 centre, Vector2 size,
                      float min, float max, float barWidth, Color background, float frameThickness,
                      Color frameColor) {
  // Thick sets the bar width and Framed then adds the frame to that same Look, so the two options
  // combine freely.
  Bars(values, Each(colors), centre, size, min, max, Framed(Thick(barWidth), frameThickness, frameColor),
       background);
}

}  // namespace appweave
