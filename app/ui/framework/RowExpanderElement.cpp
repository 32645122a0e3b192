/*
 * Draws the expander from two flags: a setter that changes one asks for a repaint, and the
 * callback set in the constructor reads both when the mesh is next generated.
 */
#include "app/ui/framework/RowExpanderElement.h"

#include "app/ui/framework/RowListGeometry.h"
#include "platform/engine/ui/MeshGenerationContext.h"

namespace appweave {

RowExpanderElement::RowExpanderElement() {
  generateVisualContent = [this](engine::MeshGenerationContext& context) {
    // Leaves before Allocate, so a childless row writes no vertices, whatever expanded_ says.
    if (!hasChildren_) return;
    const auto corners = RowListGeometry::ExpanderTriangle(contentRect(), expanded_);
    engine::MeshWriteData mesh = context.Allocate(3, 3);
    for (const engine::Vector2& p : corners) {
      engine::UiVertex v;
      v.position = engine::Vector3(p.x, p.y, 0.0f);
      v.tint = engine::Color(1, 1, 1, 1);
      mesh.SetNextVertex(v);
    }
    for (std::uint16_t i = 0; i < 3; ++i) mesh.SetNextIndex(i);
  };
}

void RowExpanderElement::SetHasChildren(bool hasChildren) {
  if (hasChildren_ == hasChildren) return;
  hasChildren_ = hasChildren;
  MarkDirtyRepaint();
}

void RowExpanderElement::SetExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  MarkDirtyRepaint();
}

}  // namespace appweave
