/*
 * Builds the ribbon, the grid and the three transform handles from a few lower calls: the ribbon
 * emits its own quad, the rest go through GlDrawLine, GlDrawLineList and GlDrawMesh. Each function
 * tests the batch before anything else, so a refused handle reports once and not once per part.
 * The handles share the Axes table and turn its local directions by the caller's rotation.
 */
#include "app/viewport/gldraw/GlDrawHandles.h"

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawLines.h"
#include "app/viewport/gldraw/GlDrawPalette.h"
#include "app/viewport/gldraw/GlDrawPrimitives.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/render/GL.h"

namespace appweave {

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

// The rings read these rows by index, so the table's order has to match their own list of turns.
struct Axis {
  Vector3 direction;
  Color color;
  Quaternion coneTurn;  // turns the cone's +Y onto the axis
};

// X, Y, Z in their palette colours (made on first use: the palette and Euler are not for static
// initialisation).
const Axis (&Axes())[3] {
  // A turn of -90 about Z takes +Y to +X, and 90 about X takes +Y to +Z; the Y row needs no turn.
  static const Axis axes[3] = {
      {Vector3(1.0f, 0.0f, 0.0f), GlDrawPalette::Red, Quaternion::Euler(0.0f, 0.0f, -90.0f)},
      {Vector3(0.0f, 1.0f, 0.0f), GlDrawPalette::Green, Quaternion::Euler(0.0f, 0.0f, 0.0f)},
      {Vector3(0.0f, 0.0f, 1.0f), GlDrawPalette::Blue, Quaternion::Euler(90.0f, 0.0f, 0.0f)},
  };
  return axes;
}

}  // namespace

void GlDrawRibbon(Vector3 start, Vector3 end, float startWidth, float endWidth, Color color) {
  if (GlDrawNotInBatch()) return;
  GlDrawSetMode(GlDrawMode::Quads);
  engine::GL::Color(color);
  const Vector3 direction = (end - start).normalized();
  const Vector3 camera = GlDrawState::Instance().CameraPosition;
  // A quarter turn about the line of sight swings the direction sideways as the camera sees it,
  // and half the width goes to each side. A ribbon pointing straight at the camera turns onto
  // itself and shows no width.
  const Vector3 startOffset = (Quaternion::AngleAxis(90.0f, start - camera) * direction) * (startWidth * 0.5f);
  const Vector3 endOffset = (Quaternion::AngleAxis(90.0f, end - camera) * direction) * (endWidth * 0.5f);
  engine::GL::Vertex(end + endOffset);
  engine::GL::Vertex(end - endOffset);
  engine::GL::Vertex(start - startOffset);
  engine::GL::Vertex(start + startOffset);
}

void GlDrawGrid(Vector3 centre, Quaternion rotation, int32_t cellsX, int32_t cellsZ, float cellSizeX, float cellSizeZ,
                Color color) {
  if (GlDrawNotInBatch()) return;
  const float width = static_cast<float>(cellsX) * cellSizeX;
  const float depth = static_cast<float>(cellsZ) * cellSizeZ;
  const Vector3 r = rotation * Vector3::right;
  const Vector3 f = rotation * Vector3::forward;
  // Half the extent back from the centre both ways: 4 cells of 0.5 make a width of 2, so the
  // corner is 1 away and the 5 lines stand 0, 0.5, 1, 1.5 and 2 from it.
  const Vector3 corner = centre - r * (width * 0.5f) - f * (depth * 0.5f);
  for (int32_t i = 0; i <= cellsX; ++i) {
    const Vector3 p = corner + r * (static_cast<float>(i) * cellSizeX);
    GlDrawLine(p, p + f * depth, color);
  }
  for (int32_t j = 0; j <= cellsZ; ++j) {
    const Vector3 p = corner + f * (static_cast<float>(j) * cellSizeZ);
    GlDrawLine(p, p + r * width, color);
  }
}

void GlDrawAxisArrows(Vector3 position, Quaternion rotation, float size) {
  if (GlDrawNotInBatch()) return;
  const GlDrawState& s = GlDrawState::Instance();
  for (const Axis& axis : Axes()) {
    const Vector3 tip = position + (rotation * axis.direction) * (0.8f * size);
    GlDrawLine(position, tip, axis.color);
    // The scale acts in the cone's own axes before the turn, so 0.2 × size stays its length along
    // +Y whichever axis it ends on.
    GlDrawMesh(s.ConeMesh, tip, rotation * axis.coneTurn, Vector3(0.15f * size, 0.2f * size, 0.15f * size),
               axis.color);
  }
}

void GlDrawRotationRings(Vector3 position, Quaternion rotation, float size) {
  if (GlDrawNotInBatch()) return;
  // Closes a line primitive left open by an earlier call, so that the first ring does not join it.
  GlDrawSetMode(GlDrawMode::None);
  const GlDrawState& s = GlDrawState::Instance();
  // The unit circle lies in the XY plane (around Z); these turns put it around X, Y and Z.
  const Quaternion turns[3] = {Quaternion::Euler(0.0f, 90.0f, 0.0f), Quaternion::Euler(90.0f, 0.0f, 90.0f),
                               Quaternion::Euler(0.0f, 0.0f, 0.0f)};
  for (int i = 0; i < 3; ++i) {
    GlDrawLineList(s.CircleOutline, position, rotation * turns[i], Vector3::one * size, Axes()[i].color);
    GlDrawSetMode(GlDrawMode::None);
  }
}

void GlDrawScaleHandles(Vector3 position, Quaternion rotation, float size) {
  if (GlDrawNotInBatch()) return;
  const GlDrawState& s = GlDrawState::Instance();
  for (const Axis& axis : Axes()) {
    const Vector3 d = rotation * axis.direction;
    GlDrawLine(position, position + d * (0.85f * size), axis.color);
    // At size 1 the cube spans 0.85 to 1.0 and so begins where the line stops.
    GlDrawMesh(s.CubeMesh, position + d * (0.925f * size), rotation, Vector3::one * 0.15f, axis.color);
  }
}

}  // namespace appweave
