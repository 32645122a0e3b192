#pragma once
// A typical batch of the drawing kit, for the allocation check and the benchmark: 1,000 world
// lines (a 40 × 25 field of 10 cm segments around the origin), 100 solid shapes (the kit's eight
// meshes in turn on a 10 × 10 grid) and a 1,000-value screen graph in the middle of the screen.
// Everything it draws from is made at construction.

#include <array>
#include <vector>

#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

class GlDrawWorkload {
 public:
  GlDrawWorkload();
  // One batch: GlDrawBegin, the drawing, GlDrawEnd.
  void Draw() const;

 private:
  std::vector<engine::Vector3> lineStarts_;
  std::vector<engine::Vector3> shapeCentres_;
  std::array<float, 1000> values_{};
};

}  // namespace appweave::test_support
