/*
 * Builds the input once and replays it as one batch on each Draw, so repeated measurements see
 * identical data. Draw only reads the stored starts, centres and values and builds no containers
 * of its own, which keeps its own code out of an allocation count.
 */
#include "tests/app/viewport/GlDrawWorkload.h"

#include <cmath>

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawLines.h"
#include "app/viewport/gldraw/GlDrawPalette.h"
#include "app/viewport/gldraw/GlDrawScreenGraphs.h"
#include "app/viewport/gldraw/GlDrawShapes.h"

namespace appweave::test_support {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

GlDrawWorkload::GlDrawWorkload() {
  for (int i = 0; i < 1000; ++i) {
    // The remainder picks the column and the integer quotient the row: i = 41 starts at (-0.95,
    // 0.08, 0.5).
    lineStarts_.emplace_back(-1.0f + 0.05f * static_cast<float>(i % 40), 0.08f * static_cast<float>(i / 40), 0.5f);
  }
  for (int i = 0; i < 100; ++i) {
    shapeCentres_.emplace_back(-2.25f + 0.5f * static_cast<float>(i % 10), 0.25f + 0.5f * static_cast<float>(i / 10),
                               1.5f);
  }
  // The values stay between 0.1 and 0.9, inside the 0 and 1 that Draw passes to the graph.
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = 0.5f + 0.4f * std::sin(static_cast<float>(i) * 0.05f);
}

void GlDrawWorkload::Draw() const {
  GlDrawBegin();
  const Vector3 step(0.07f, 0.07f, 0.0f);
  for (size_t i = 0; i < lineStarts_.size(); ++i) {
    GlDrawLine(lineStarts_[i], lineStarts_[i] + step, i % 2 == 0 ? GlDrawPalette::Cyan : GlDrawPalette::Orange);
  }
  const Quaternion r = Quaternion::Euler(20.0f, 30.0f, 0.0f);
  for (size_t i = 0; i < shapeCentres_.size(); ++i) {
    const Vector3 at = shapeCentres_[i];
    const Color c = i % 3 == 0 ? GlDrawPalette::Gold : (i % 3 == 1 ? GlDrawPalette::Teal : GlDrawPalette::IndianRed);
    // The shape repeats every 8 and the colour every 3, so a pairing recurs only after 24 shapes.
    // Of the 100, cases 0 to 3 get 13 each and the others 12.
    switch (i % 8) {
      case 0: GlDrawCube(at, r, 0.3f, c); break;
      case 1: GlDrawSphere(at, r, 0.3f, c); break;
      case 2: GlDrawCylinder(at, r, 0.3f, 0.3f, c); break;
      case 3: GlDrawCapsule(at, r, 0.2f, 0.4f, c); break;
      case 4: GlDrawCone(at, r, 0.3f, 0.3f, c); break;
      case 5: GlDrawPyramid(at, r, 0.3f, 0.3f, c); break;
      case 6: GlDrawBone(at, r, 0.3f, 0.4f, c); break;
      default: GlDrawMeshShape(at, r, 0.3f, c); break;
    }
  }
  GlDrawScreenGraph(values_, engine::Vector2(0.5f, 0.8f), engine::Vector2(0.6f, 0.25f), 0.0f, 1.0f,
                    GlDrawPalette::DarkerGrey, GlDrawPalette::Yellow);
  GlDrawEnd();
}

}  // namespace appweave::test_support
