// The small hand-built figure the guide tests share: a hierarchy of 20 nodes with their local
// translations and the chains of a full set-up.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ui/studio/DiagramLayout.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::guide_test {

// Nodes: 0 hips (root), 1 spine, 2 chest, 3 neck, 4 head; arms 5-8 (left: shoulder, upper arm,
// forearm, hand) and 9-12 (right); legs 13-15 (left: thigh, knee, foot) and 16-19 (right, with a
// toe). Offsets are the local translations.
struct GuideFigure {
  std::vector<std::int32_t> parents{-1, 0, 1, 2, 3, 2, 5, 6, 7, 2, 9, 10, 11, 0, 13, 14, 0, 16, 17, 18};
  std::vector<engine::Vector3> offsets{{0, 1, 0},       {0, 0.2f, 0},  {0, 0.2f, 0},     {0, 0.2f, 0},  {0, 0.1f, 0},
                               {-0.1f, 0, 0},   {-0.2f, 0, 0}, {-0.25f, 0, 0},   {-0.25f, 0, 0}, {0.1f, 0, 0},
                               {0.2f, 0, 0},    {0.25f, 0, 0}, {0.25f, 0, 0},    {-0.1f, -0.05f, 0},
                               {0, -0.4f, 0},   {0, -0.4f, 0}, {0.1f, -0.05f, 0}, {0, -0.4f, 0}, {0, -0.4f, 0},
                               {0, -0.05f, 0.1f}};
  std::vector<engine::Matrix4x4> Locals() const {
    std::vector<engine::Matrix4x4> locals;
    for (const engine::Vector3& o : offsets) locals.push_back(engine::Matrix4x4::Translate(o));
    return locals;
  }
  DiagramChains chains{
      {3, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}},
      {6, {{3, 0, 0, 1}, {4, 0, 0, 1}}},
      {4, {{6, 0, 0, 2}, {7, 0, 0, 1}, {8, 0, 0, 3}}},
      {5, {{10, 0, 0, 2}, {11, 0, 0, 1}, {12, 0, 0, 3}}},
      {1, {{13, 0, 0, 2}, {14, 0, 0, 1}, {15, 0, 0, 3}}},
      {2, {{16, 0, 0, 2}, {17, 0, 0, 1}, {18, 0, 0, 3}, {19, 0, 0, 4}}},
  };
};

}  // namespace appweave::guide_test
