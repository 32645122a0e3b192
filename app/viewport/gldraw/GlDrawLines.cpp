/*
 * Turns the public line and shape calls into a handful of primitives. Filled shapes end in Fill
 * and outlines in Ring, which pick the cached disc mesh or circle outline; the forms without a
 * rotation pass Facing() in its place. Only GlDrawLine and GlDrawTriangle emit vertices here and
 * so test the batch themselves, while the others leave that test to the function they call.
 */
#include "app/viewport/gldraw/GlDrawLines.h"

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawHandles.h"
#include "app/viewport/gldraw/GlDrawPrimitives.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/render/GL.h"

namespace appweave {

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

// The batch camera's rotation, read at the call.
Quaternion Facing() { return GlDrawState::Instance().CameraRotation; }

void Fill(Vector3 position, Quaternion rotation, Vector3 scale, Color color) {
  GlDrawMesh(GlDrawState::Instance().DiscMesh, position, rotation, scale, color);
}

void Ring(Vector3 position, Quaternion rotation, Vector3 scale, Color color) {
  GlDrawLineList(GlDrawState::Instance().CircleOutline, position, rotation, scale, color);
}

Vector3 Uniform(float size) { return Vector3(size, size, size); }
// Depth stays 1 because a 0 there would flatten the transform and leave it without an inverse.
Vector3 Flat(float width, float height) { return Vector3(width, height, 1.0f); }

}  // namespace

void GlDrawLine(Vector3 a, Vector3 b, Color color) {
  if (GlDrawNotInBatch()) return;
  // Nothing here ends the line primitive, so it is still open when the call returns.
  GlDrawSetMode(GlDrawMode::Lines);
  engine::GL::Color(color);
  engine::GL::Vertex(a);
  engine::GL::Vertex(b);
}

void GlDrawThickLine(Vector3 a, Vector3 b, float width, Color color) { GlDrawRibbon(a, b, width, width, color); }

void GlDrawTriangle(Vector3 a, Vector3 b, Vector3 c, Color color) {
  if (GlDrawNotInBatch()) return;
  GlDrawSetMode(GlDrawMode::Triangles);
  engine::GL::Color(color);
  // Starting with b reverses the winding of a, b, c, which decides the side that shows when the
  // material culls faces.
  engine::GL::Vertex(b);
  engine::GL::Vertex(a);
  engine::GL::Vertex(c);
}

void GlDrawDisc(Vector3 position, float size, Color color) { Fill(position, Facing(), Uniform(size), color); }

void GlDrawMeshShape(Vector3 position, Quaternion rotation, float size, Color color) {
  Fill(position, rotation, Uniform(size), color);
}

void GlDrawCircle(Vector3 position, float size, Color color) { Ring(position, Facing(), Uniform(size), color); }

void GlDrawCircle(Vector3 position, Quaternion rotation, float size, Color color) {
  Ring(position, rotation, Uniform(size), color);
}

void GlDrawDiscOutlined(Vector3 position, float size, Color fill, Color line) {
  GlDrawDiscOutlined(position, Facing(), size, fill, line);
}

void GlDrawDiscOutlined(Vector3 position, Quaternion rotation, float size, Color fill, Color line) {
  // The fill has to come first for the outline to lie over it. Both take the same scale, so the
  // ring runs along the disc's edge.
  Fill(position, rotation, Uniform(size), fill);
  Ring(position, rotation, Uniform(size), line);
}

void GlDrawEllipse(Vector3 position, float width, float height, Color color) {
  Fill(position, Facing(), Flat(width, height), color);
}

void GlDrawEllipse(Vector3 position, Quaternion rotation, float width, float height, Color color) {
  Fill(position, rotation, Flat(width, height), color);
}

void GlDrawEllipseOutline(Vector3 position, float width, float height, Color color) {
  Ring(position, Facing(), Flat(width, height), color);
}

void GlDrawEllipseOutline(Vector3 position, Quaternion rotation, float width, float height, Color color) {
  Ring(position, rotation, Flat(width, height), color);
}

void GlDrawEllipseOutlined(Vector3 position, float width, float height, Color fill, Color line) {
  GlDrawEllipseOutlined(position, Facing(), width, height, fill, line);
}

void GlDrawEllipseOutlined(Vector3 position, Quaternion rotation, float width, float height, Color fill, Color line) {
  // Same order as the outlined disc, with width and height scaled separately.
  Fill(position, rotation, Flat(width, height), fill);
  Ring(position, rotation, Flat(width, height), line);
}

void GlDrawArrow(Vector3 start, Vector3 end, float headStart, float shaftWidth, float headWidth, Color color) {
  GlDrawArrow(start, end, headStart, shaftWidth, headWidth, color, color);
}

void GlDrawArrow(Vector3 start, Vector3 end, float headStart, float shaftWidth, float headWidth, Color shaftColor,
                 Color headColor) {
  // The clamp keeps the split between the two ends: for an arrow 10 long, 0.7 puts it at 7, while
  // 1.5 becomes 1 and leaves the head no length. A NaN fails both comparisons and passes through.
  const float t = headStart < 0.0f ? 0.0f : (headStart > 1.0f ? 1.0f : headStart);
  const Vector3 split = start + (end - start) * t;
  GlDrawRibbon(start, split, shaftWidth, shaftWidth, shaftColor);
  // An end width of 0 brings two of the quad's corners together at end, which makes the head a
  // triangle. Each ribbon turns towards the camera on its own.
  GlDrawRibbon(split, end, headWidth, 0.0f, headColor);
}

}  // namespace appweave
