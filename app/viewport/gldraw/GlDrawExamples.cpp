/*
 * Draws seven demonstrations, each as one batch that mixes material settings with shape calls. The
 * settings live in the kit's shared materials, so their order among the shapes matters, and one
 * left changed is still in force for the next example. Motion is computed from the engine's clock
 * and random values come from its shared generator, so no example steps an animation itself. The
 * gallery is driven by a table of function pointers, and the skeleton by a recursive walk over the
 * transform tree.
 */
#include "app/viewport/gldraw/GlDrawExamples.h"

#include <array>

#include "app/viewport/gldraw/GlColorFunctions.h"
#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawHandles.h"
#include "app/viewport/gldraw/GlDrawLines.h"
#include "app/viewport/gldraw/GlDrawPrimitives.h"
#include "app/viewport/gldraw/GlDrawScreenGraphs.h"
#include "app/viewport/gldraw/GlDrawShapes.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Random.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/render/Gizmos.h"

namespace appweave {

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Random;
using engine::Vector3;
namespace P = GlDrawPalette;

const Vector3 kBackdropAt(0.0f, 1.0f, 3.0f);

// The turn of the handles and the gallery: 100 degrees a second about Y, read at each call.
Quaternion Spin() { return Quaternion::Euler(0.0f, engine::Time::time() * 100.0f, 0.0f); }

// A flat, unshaded backdrop, after which shading returns to its usual strength.
void Backdrop(float size) {
  // The strength in force when a mesh is drawn applies to it, so it drops to 0 for the quad alone
  // and is restored for the shapes that follow.
  GlDrawSetSolidParamA(0.0f);
  GlDrawQuad(kBackdropAt, Quaternion::identity, size, size, P::DarkGrey);
  GlDrawSetSolidParamA(0.25f);
}

// One gallery row: the three forms of a shape at a place, in a colour.
struct GalleryRow {
  // The lambdas capture nothing and so convert to plain function pointers. Each fixes its shape's
  // own size arguments, which gives shapes with different parameter lists one common signature.
  void (*outline)(Vector3, Quaternion, Color);
  void (*solid)(Vector3, Quaternion, Color);
  void (*outlined)(Vector3, Quaternion, Color, Color);
  // x grows by 1.5 from row to row; y is 0.5 for the bone, the pyramid and the cone, and 1 for the
  // others.
  float x;
  float y;
};

// Built on the first call and reused afterwards. The gallery indexes its colours by row, so the
// number of rows and the number of colours it asks for have to change together.
const std::array<GalleryRow, 9>& GalleryRows() {
  static const std::array<GalleryRow, 9> rows = {{
      {[](Vector3 p, Quaternion r, Color c) { GlDrawCubeOutline(p, r, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawCube(p, r, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawCubeOutlined(p, r, 1.0f, f, l); }, 0.0f, 1.0f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawSphereOutline(p, r, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawSphere(p, r, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawSphereOutlined(p, r, 1.0f, f, l); }, 1.5f, 1.0f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawCapsuleOutline(p, r, 0.5f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawCapsule(p, r, 0.5f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawCapsuleOutlined(p, r, 0.5f, 1.0f, f, l); }, 3.0f, 1.0f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawBoneOutline(p, r, 1.0f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawBone(p, r, 1.0f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawBoneOutlined(p, r, 1.0f, 1.0f, f, l); }, 4.5f, 0.5f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawCylinderOutline(p, r, 0.5f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawCylinder(p, r, 0.5f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawCylinderOutlined(p, r, 0.5f, 1.0f, f, l); }, 6.0f, 1.0f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawPyramidOutline(p, r, 1.0f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawPyramid(p, r, 1.0f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawPyramidOutlined(p, r, 1.0f, 1.0f, f, l); }, 7.5f, 0.5f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawConeOutline(p, r, 0.75f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawCone(p, r, 0.75f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawConeOutlined(p, r, 0.75f, 1.0f, f, l); }, 9.0f, 0.5f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawCubeOutline(p, r, Vector3(0.5f, 1.0f, 0.5f), c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawCube(p, r, Vector3(0.5f, 1.0f, 0.5f), c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawCubeOutlined(p, r, Vector3(0.5f, 1.0f, 0.5f), f, l); },
       10.5f, 1.0f},
      {[](Vector3 p, Quaternion r, Color c) { GlDrawSphereOutline(p, r, 0.5f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color c) { GlDrawSphere(p, r, 0.5f, 1.0f, c); },
       [](Vector3 p, Quaternion r, Color f, Color l) { GlDrawSphereOutlined(p, r, 0.5f, 1.0f, f, l); }, 12.0f, 1.0f},
  }};
  return rows;
}

}  // namespace

void GlDrawExample::OnDrawGizmos() {
  // While the application plays, OnRenderObject does the drawing; without this test the example
  // would be drawn over itself in the scene view.
  if (!engine::Application::isPlaying()) Draw();
}

void GlDrawExampleShading::Draw() {
  GlDrawBegin();
  GlDrawSetSolidParamA(0.0f);
  GlDrawQuad(kBackdropAt, Quaternion::identity, 10.0f, 10.0f, P::DarkGrey);
  GlDrawSetSolidParamA(0.25f);
  // The light source is switched before each shape, so the shapes at x = -2 are lit from the
  // camera and those at x = 0 by the key light. The column at x = 2 is left for the gizmos.
  GlDrawSetSolidParamB(1.0f);
  GlDrawCube(Vector3(-2.0f, 1.0f, 2.0f), Quaternion::identity, 1.0f, P::Cyan);
  GlDrawSetSolidParamB(0.0f);
  GlDrawCube(Vector3(0.0f, 1.0f, 2.0f), Quaternion::identity, 1.0f, P::Cyan);
  GlDrawSetSolidParamB(1.0f);
  GlDrawSphere(Vector3(-2.0f, 1.0f, 0.0f), Quaternion::identity, 1.0f, P::Cyan);
  GlDrawSetSolidParamB(0.0f);
  GlDrawSphere(Vector3(0.0f, 1.0f, 0.0f), Quaternion::identity, 1.0f, P::Cyan);
  GlDrawEnd();
  // The engine's own gizmos beside them, for comparison.
  engine::Gizmos::SetColor(P::Cyan);
  engine::Gizmos::DrawCube(Vector3(2.0f, 1.0f, 2.0f), Vector3(1.0f, 1.0f, 1.0f));
  // The gizmo call takes a radius, so 0.5 makes a sphere one unit across.
  engine::Gizmos::DrawSphere(Vector3(2.0f, 1.0f, 0.0f), 0.5f);
}

void GlDrawExamplePlot::Draw() {
  GlDrawBegin();
  // With the default limits the values lie between 0.25 and 0.75 of a plotted range of 0..1, so
  // the curve keeps to the middle half of the graph's height.
  for (float& v : values_) v = Random::Range(ValueMin, ValueMax);
  GlDrawScreenGraph(values_, engine::Vector2(0.5f, 0.5f), engine::Vector2(0.5f, 0.5f), PlotMin, PlotMax, P::DarkGrey,
                    P::Cyan);
  GlDrawEnd();
}

void GlDrawExampleRibbons::Draw() {
  GlDrawBegin();
  Backdrop(15.0f);
  const Vector3 from(0.0f, 1.0f, 0.0f);
  for (int32_t i = 0; i < Count; ++i) {
    // Each ribbon uses eight random draws: three for direction, two for widths and three for
    // colour. Named variables fix their order, which C++ leaves open for the arguments of a
    // function call.
    const float u1 = Random::value(), u2 = Random::value(), u3 = Random::value();
    // Each draw is stretched from 0..1 to -1..1, so 0.25 becomes -0.5. The point lies in a cube
    // before it is normalised, so directions toward the corners come up somewhat more often than
    // those toward the faces.
    const Vector3 direction = Vector3(2 * u1 - 1, 2 * u2 - 1, 2 * u3 - 1).normalized();
    // The default StartWidth of 1 gives widths between 0 and 0.1, and the default EndWidth of 0
    // brings every ribbon to a point.
    const float startWidth = StartWidth * 0.1f * Random::value();
    const float endWidth = EndWidth * 0.1f * Random::value();
    const float r = Random::value(), g = Random::value(), b = Random::value();
    GlDrawRibbon(from, from + direction, startWidth, endWidth, Color(r, g, b, 1.0f));
  }
  GlDrawEnd();
}

void GlDrawExampleHandles::Draw() {
  GlDrawBegin();
  Backdrop(15.0f);
  // The clock does not advance within a frame, so the three handles turn in step, once round every
  // 3.6 seconds.
  GlDrawAxisArrows(Vector3(-3.0f, 1.0f, 0.0f), Spin(), 1.0f);
  GlDrawRotationRings(Vector3(0.0f, 1.0f, 0.0f), Spin(), 1.0f);
  GlDrawScaleHandles(Vector3(3.0f, 1.0f, 0.0f), Spin(), 1.0f);
  GlDrawEnd();
}

void GlDrawExampleTransparency::Draw() {
  const Vector3 centre(0.0f, 1.5f, 0.0f);
  GlDrawBegin();
  GlDrawSetSolidParamA(0.0f);
  // With depth testing off, later shapes cover earlier ones whatever their distance, so the calls
  // run from back to front: the backdrop, then the filled spheres from 2.625 down to 1.125, then
  // the cube outlines on top. In the opposite order the large spheres would tint the small one.
  GlDrawSetDepthTest(false);
  GlDrawQuadOutlined(Vector3(0.0f, 1.5f, 1.0f), Quaternion::identity, 4.25f, 4.25f, P::DarkGrey, P::White);
  GlDrawSetSolidParamA(0.5f);
  // The sizes are 0, 0.25, 0.5, 0.75 and 1, so the first outline has no extent.
  for (int i = 0; i <= 4; ++i) {
    GlDrawSphereOutline(centre, Quaternion::identity, static_cast<float>(i) * 0.25f, P::White);
  }
  GlDrawSphere(centre, Quaternion::identity, 2.625f, GlColorWithAlphaSet(P::Grey, 0.5f));
  GlDrawSphere(centre, Quaternion::identity, 1.95f, GlColorWithAlphaSet(P::LightOrange, 0.5f));
  GlDrawSphere(centre, Quaternion::identity, 1.125f, P::Cyan);
  // The angles run from 45 to 369 degrees in steps of 36. A cube looks the same after a quarter
  // turn about Z, so the ten outlines show five orientations: 9, 27, 45, 63 and 81 degrees.
  for (int i = 0; i <= 9; ++i) {
    GlDrawCubeOutline(centre, Quaternion::Euler(0.0f, 0.0f, 45.0f + 36.0f * static_cast<float>(i)), 1.5f, P::White);
  }
  GlDrawEnd();
}

void GlDrawExampleGallery::Draw() {
  const std::vector<Color> colors = GlRainbowColors(9);
  GlDrawBegin();
  GlDrawSetDepthTest(DepthTest);
  GlDrawSetSolidParamA(0.0f);
  // A quad stands upright in its own XY plane; 90 degrees about X lays it down as the floor.
  GlDrawQuad(Vector3::zero, Quaternion::Euler(90.0f, 0.0f, 0.0f), 100.0f, 100.0f, P::DarkGrey);
  GlDrawSetSolidParamA(0.25f);
  GlDrawGrid(Vector3::zero, Quaternion::identity, 100, 100, 1.0f, 1.0f, GlColorWithAlphaSet(P::DarkGreen, 0.5f));
  for (size_t k = 0; k < GalleryRows().size(); ++k) {
    // A row keeps its x, height and colour while its three forms stand 1.5 apart in z. Row 2, the
    // capsule, appears at x = 3 with z = 0, 1.5 and 3.
    const GalleryRow& row = GalleryRows()[k];
    row.outline(Vector3(row.x, row.y, 0.0f), Spin(), colors[k]);
    row.solid(Vector3(row.x, row.y, 1.5f), Spin(), colors[k]);
    row.outlined(Vector3(row.x, row.y, 3.0f), Spin(), colors[k], P::White);
  }
  GlDrawEnd();
}

void GlDrawExampleSkeleton::Draw() {
  GlDrawBegin();
  // The empty parent marks the root of the walk: no bone leads to it, so the first joint is drawn
  // when its first child is visited.
  DrawBones(transform(), engine::Ref<engine::Transform>());
  if (ShowAxes) DrawAxes(transform());
  GlDrawEnd();
}

// Draws the link from parent to t, then recurses with t as the parent. The joint sits at the
// parent's end, so a transform with three children gets three spheres in the same place, and one
// without children gets none.
void GlDrawExampleSkeleton::DrawBones(const engine::Ref<engine::Transform>& t,
                                      const engine::Ref<engine::Transform>& parent) const {
  if (!t) return;
  if (parent) {
    // The cached meshes are built by the set-up in GlDrawBegin, so this walk has to run after it.
    const GlDrawState& s = GlDrawState::Instance();
    const Vector3 from = parent->position();
    GlDrawMesh(s.SphereMesh, from, parent->rotation(), Vector3::one * (0.625f * BoneWidth), JointColor);
    const float d = Vector3::Distance(t->position(), from);
    // A child within 0.05 of its parent gets no bone, which also keeps a zero-length direction out
    // of the rotation below.
    if (d > 0.05f) {
      // The parent's rotation takes the Z axis to its forward direction, and the added turn swings
      // that toward the child. The bone's length therefore goes into the z scale, while a
      // BoneWidth of 0.1 gives 0.4 across.
      const Quaternion turn = Quaternion::FromToRotation(parent->forward(), t->position() - from) * parent->rotation();
      GlDrawMesh(s.BoneMesh, from, turn, Vector3(4.0f * BoneWidth, 4.0f * BoneWidth, d), BoneColor);
    }
  }
  for (int i = 0; i < t->childCount(); ++i) DrawBones(t->GetChild(i), t);
}

// Visits parents before children and gives each transform one set of arrows, the root and the
// childless ones included, unlike the joints above.
void GlDrawExampleSkeleton::DrawAxes(const engine::Ref<engine::Transform>& t) const {
  GlDrawAxisArrows(t->position(), t->rotation(), 0.075f);
  for (int i = 0; i < t->childCount(); ++i) DrawAxes(t->GetChild(i));
}

}  // namespace appweave
