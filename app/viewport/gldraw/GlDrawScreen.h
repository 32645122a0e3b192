#pragma once
// Screen-space drawing of the kit: overlays in the plane of the screen. Points and sizes are in
// normalised screen coordinates, (x, y) standing for the pixel (x · Screen.width, y ·
// Screen.height) of the engine's screen space (origin bottom-left, y up); line widths and disc
// sizes are fractions of the screen width in both directions. Each vertex is placed just beyond
// the batch camera's near clip plane (ScreenDepthOffset past it, through the camera's
// screen-to-world conversion, whose matrices the batch took as it opened) and drawn by the
// kit's immediate primitives, inside a batch.
//
// Every primitive draws only in a batch bound to the main camera: with another camera it draws
// nothing and says nothing; outside a batch it logs once. The screen size is read at each use.
// GlDrawScreenImage is the exception: it goes through the immediate-mode GUI and so draws only
// from OnGUI, whatever the batch. Main thread only.

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/Texture.h"

namespace appweave {

// ---- primitives ----
void GlDrawScreenLine(engine::Vector2 a, engine::Vector2 b, engine::Color color);
// A quad of constant width: A − o, A + o, B + o, B − o, o across the line (a quarter turn of it)
// half the width long.
void GlDrawScreenThickLine(engine::Vector2 a, engine::Vector2 b, float width, engine::Color color);
void GlDrawScreenTaperedLine(engine::Vector2 a, engine::Vector2 b, float startWidth, float endWidth,
                             engine::Color color);
// Filled rectangle; its first vertex is the bottom-right corner, then bottom-left, top-left,
// top-right.
void GlDrawScreenRect(engine::Vector2 centre, engine::Vector2 size, engine::Color color);
void GlDrawScreenRectFramed(engine::Vector2 centre, engine::Vector2 size, engine::Color fill, float frameThickness,
                            engine::Color frameColor);
// Vertices a, b, c in this order.
void GlDrawScreenTriangle(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Color color);
// A fan over the cached circle outline, size · Screen.width pixels across.
void GlDrawScreenDisc(engine::Vector2 centre, float size, engine::Color color);

// ---- composed (each primitive they call checks for itself) ----
// Four bars outside the rectangle, all thickness · Screen.width pixels thick; the horizontal
// bars cover the corners.
void GlDrawScreenFrame(engine::Vector2 centre, engine::Vector2 size, float thickness, engine::Color color);

// ---- through the immediate-mode GUI ----
// The texture widthFraction of the screen wide (its own aspect), centred at centre read in GUI
// coordinates (origin top-left), tinted, with corners rounded at radius 100. A missing texture
// or one of zero width draws nothing.
void GlDrawScreenImage(const engine::Ref<engine::Texture>& texture, engine::Vector2 centre, float widthFraction,
                       engine::Color tint);
// (x · Screen.width, y · Screen.height, w · Screen.width, h · Screen.height).
engine::Rect GlScreenRectToPixels(float x, float y, float w, float h);

}  // namespace appweave
