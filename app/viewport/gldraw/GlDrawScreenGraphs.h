#pragma once
// Screen-space graphs of the drawing kit, in a box given by its centre and size (normalised
// screen coordinates, GlDrawScreen.h): a line graph, several line graphs in one box and a bar
// graph. Values are mapped into the box by min..max (GlRemap; a value itself when min = max) and
// clamped to it for heights. Lines are thin (screen lines) or of a width (a fraction of the
// screen width); a frame of a thickness can go round the box. The background (and frame) is
// drawn even with too few values to plot.
//
// Line graphs need two values: value i sits at i / (count − 1) of the box's width. Bars start at
// the height of 0 within min..max (outside the box when 0 lies outside); value i stands at
// i / (count − 1) of the width, with thick bars inset by their width, and a single bar at the
// centre. A series or a bar without a colour is not drawn; an empty span is no values. Main
// thread only, inside a batch of the main camera.

#include <span>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

using GlSeries = std::span<const std::vector<float>>;

void GlDrawScreenGraph(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                       float max, engine::Color background, engine::Color line);
void GlDrawScreenGraph(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                       float max, float lineWidth, engine::Color background, engine::Color line);
void GlDrawScreenGraph(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                       float max, engine::Color background, engine::Color line, float frameThickness,
                       engine::Color frameColor);
void GlDrawScreenGraph(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                       float max, float lineWidth, engine::Color background, engine::Color line, float frameThickness,
                       engine::Color frameColor);

void GlDrawScreenGraphs(GlSeries series, std::span<const engine::Color> colors, engine::Vector2 centre,
                        engine::Vector2 size, float min, float max, engine::Color background);
void GlDrawScreenGraphs(GlSeries series, std::span<const engine::Color> colors, engine::Vector2 centre,
                        engine::Vector2 size, float min, float max, float lineWidth, engine::Color background);
void GlDrawScreenGraphs(GlSeries series, std::span<const engine::Color> colors, engine::Vector2 centre,
                        engine::Vector2 size, float min, float max, engine::Color background, float frameThickness,
                        engine::Color frameColor);
void GlDrawScreenGraphs(GlSeries series, std::span<const engine::Color> colors, engine::Vector2 centre,
                        engine::Vector2 size, float min, float max, float lineWidth, engine::Color background,
                        float frameThickness, engine::Color frameColor);

void GlDrawScreenBars(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                      float max, engine::Color background, engine::Color barColor);
void GlDrawScreenBars(std::span<const float> values, std::span<const engine::Color> colors, engine::Vector2 centre,
                      engine::Vector2 size, float min, float max, engine::Color background);
void GlDrawScreenBars(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                      float max, float barWidth, engine::Color background, engine::Color barColor);
void GlDrawScreenBars(std::span<const float> values, std::span<const engine::Color> colors, engine::Vector2 centre,
                      engine::Vector2 size, float min, float max, float barWidth, engine::Color background);
void GlDrawScreenBars(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                      float max, engine::Color background, engine::Color barColor, float frameThickness,
                      engine::Color frameColor);
void GlDrawScreenBars(std::span<const float> values, std::span<const engine::Color> colors, engine::Vector2 centre,
                      engine::Vector2 size, float min, float max, engine::Color background, float frameThickness,
                      engine::Color frameColor);
void GlDrawScreenBars(std::span<const float> values, engine::Vector2 centre, engine::Vector2 size, float min,
                      float max, float barWidth, engine::Color background, engine::Color barColor,
                      float frameThickness, engine::Color frameColor);
void GlDrawScreenBars(std::span<const float> values, std::span<const engine::Color> colors, engine::Vector2 centre,
                      engine::Vector2 size, float min, float max, float barWidth, engine::Color background,
                      float frameThickness, engine::Color frameColor);

}  // namespace appweave
