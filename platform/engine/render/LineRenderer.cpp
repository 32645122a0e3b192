/*
 * Holds the checked and clamped setters of the line's data. Each one moves the scene revision,
 * which marks the scene as changed for drawing.
 */
#include "platform/engine/render/LineRenderer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  SceneRevision::Bump();
  // The clamp comes before the cast, since -1 turned into size_t would ask for an enormous vector.
  positions_.resize(static_cast<size_t>(std::max(count, 0)), Vector3::zero);
}

Vector3 LineRenderer::GetPosition(int index) const {
  // The signed test must come before the cast below; on an empty line every index throws.
  if (index < 0 || index >= positionCount()) {
    throw std::out_of_range("LineRenderer: position " + std::to_string(index) + " out of range");
  }
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  SceneRevision::Bump();
  if (index < 0 || index >= positionCount()) {
    throw std::out_of_range("LineRenderer: position " + std::to_string(index) + " out of range");
  }
  positions_[static_cast<size_t>(index)] = position;
}

void LineRenderer::SetNumCapVertices(int value) {
  SceneRevision::Bump();
  numCapVertices_ = std::clamp(value, 0, 90);
}

void LineRenderer::SetNumCornerVertices(int value) {
  SceneRevision::Bump();
  numCornerVertices_ = std::clamp(value, 0, 90);
}

}  // namespace engine

