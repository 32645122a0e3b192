#pragma once
// World-space lines and flat shapes of the drawing kit: a line, a line of constant width, a
// triangle, discs and ellipses (the cached disc mesh), circles and ellipse outlines (the cached
// circle outline) and arrows. Discs, circles and ellipses either face the batch camera (its
// rotation at GlDrawBegin, so their local Z runs along the view) or take a rotation; size is the
// drawn diameter, width and height the extents along the local X and Y. The outlined forms draw
// the fill, then the outline over it. Nothing is checked: zero, negative or non-finite values
// reach the transforms. Outside a batch each primitive call logs once and nothing is drawn.
// Main thread only, inside a render callback.

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

void GlDrawLine(engine::Vector3 a, engine::Vector3 b, engine::Color color);
// GlDrawRibbon(a, b, width, width, color).
void GlDrawThickLine(engine::Vector3 a, engine::Vector3 b, float width, engine::Color color);
// One triangle, its vertices emitted in the order b, a, c.
void GlDrawTriangle(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Color color);

void GlDrawDisc(engine::Vector3 position, float size, engine::Color color);
void GlDrawMeshShape(engine::Vector3 position, engine::Quaternion rotation, float size, engine::Color color);
void GlDrawCircle(engine::Vector3 position, float size, engine::Color color);
void GlDrawCircle(engine::Vector3 position, engine::Quaternion rotation, float size, engine::Color color);
void GlDrawDiscOutlined(engine::Vector3 position, float size, engine::Color fill, engine::Color line);
void GlDrawDiscOutlined(engine::Vector3 position, engine::Quaternion rotation, float size, engine::Color fill,
                        engine::Color line);
void GlDrawEllipse(engine::Vector3 position, float width, float height, engine::Color color);
void GlDrawEllipse(engine::Vector3 position, engine::Quaternion rotation, float width, float height,
                   engine::Color color);
void GlDrawEllipseOutline(engine::Vector3 position, float width, float height, engine::Color color);
void GlDrawEllipseOutline(engine::Vector3 position, engine::Quaternion rotation, float width, float height,
                          engine::Color color);
void GlDrawEllipseOutlined(engine::Vector3 position, float width, float height, engine::Color fill, engine::Color line);
void GlDrawEllipseOutlined(engine::Vector3 position, engine::Quaternion rotation, float width, float height,
                           engine::Color fill, engine::Color line);

// A shaft ribbon of constant width from start to the split (headStart, clamped to 0..1, of the
// way), then a head ribbon from headWidth at the split to a point at end.
void GlDrawArrow(engine::Vector3 start, engine::Vector3 end, float headStart, float shaftWidth, float headWidth,
                 engine::Color color);
void GlDrawArrow(engine::Vector3 start, engine::Vector3 end, float headStart, float shaftWidth, float headWidth,
                 engine::Color shaftColor, engine::Color headColor);

}  // namespace appweave
