// `DiagramLines`: the element that draws a joint set-up diagram's lines over its picture. It holds
// segments in unit coordinates (0..1 across the element), a line width (at least 1 px when drawn)
// and a colour, takes no pointer events and lies absolutely over its parent. Drawing allocates
// nothing. Main thread only.
#pragma once

#include <vector>

#include "app/ui/studio/DiagramLayout.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class DiagramLines : public engine::VisualElement {
 public:
  DiagramLines();
  std::string_view typeName() const override { return "DiagramLines"; }

  std::vector<DiagramSegment> segments;
  float lineWidth = 1.0f;
  engine::Color lineColor{1.0f, 1.0f, 1.0f, 1.0f};

 private:
  void Draw(engine::MeshGenerationContext& context);
};

}  // namespace appweave
