#pragma once
// Small screen-space instruments of the drawing kit, composed of its screen primitives
// (GlDrawScreen.h; normalised screen coordinates, inside a batch of the main camera):
// - a progress bar: a frame round the box and a fill growing from its left edge (value clamped
//   to 0..1);
// - slider handles along X or Y: a frame and a handle at handle/2 + value × (box − handle) from
//   the box's left or bottom edge (the value is not clamped; a box of no extent puts the handle
//   at the edge);
// - a dial: a disc and a hand tapering from |L| / 5 to a point, L = size × hand length factor,
//   turned clockwise from straight up by the angle (degrees, wrapped into 0..360);
// - a stick indicator: a disc and a dot a tenth its size at offset × size (scaled like the dial's
//   hand) from its centre.
// Main thread only.

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

void GlDrawScreenProgress(engine::Vector2 centre, engine::Vector2 size, float frameThickness, engine::Color frameColor,
                          float value, engine::Color fillColor);
void GlDrawScreenSliderX(engine::Vector2 centre, engine::Vector2 size, float frameThickness, engine::Color frameColor,
                         float value, float handleWidth, engine::Color handleColor);
void GlDrawScreenSliderY(engine::Vector2 centre, engine::Vector2 size, float frameThickness, engine::Color frameColor,
                         float value, float handleHeight, engine::Color handleColor);
void GlDrawScreenDial(engine::Vector2 centre, float size, engine::Color discColor, float angleDegrees,
                      float handLengthFactor, engine::Color handColor);
void GlDrawScreenStickIndicator(engine::Vector2 centre, float size, engine::Vector2 offset, engine::Color discColor,
                                engine::Color dotColor);

}  // namespace appweave
