#pragma once
// What an element's generateVisualContent callback draws with: the vector painter, raw meshes
// and text, all recorded into the element's display list.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/engine/ui/DisplayList.h"
#include "platform/engine/ui/Painter2D.h"

namespace engine {

class VisualElement;

// Where Allocate's vertices and indices go.
class MeshWriteData {
 public:
  explicit MeshWriteData(MeshData& mesh) : mesh_(mesh) {}
  void SetNextVertex(const UiVertex& vertex);
  void SetNextIndex(std::uint16_t index);
  void SetAllVertices(std::span<const UiVertex> vertices);
  void SetAllIndices(std::span<const std::uint16_t> indices);
  int vertexCount() const { return vertexCount_; }

 private:
  MeshData& mesh_;
  int vertexCount_ = 0;
  int nextVertex_ = 0;
  int nextIndex_ = 0;
  friend class MeshGenerationContext;
};

class MeshGenerationContext {
 public:
  MeshGenerationContext(VisualElement& element, DisplayList& list) : element_(element), list_(list), painter_(list) {}

  VisualElement& visualElement() const { return element_; }
  Painter2D& painter2D() { return painter_; }
  // Room for a mesh of vertexCount vertices and indexCount indices (both < 65536), drawn with
  // texture mapped by the vertices' texture coordinates when one is given.
  MeshWriteData Allocate(int vertexCount, int indexCount, Ref<Texture> texture = nullptr);
  // Text at position (top-left, local coordinates).
  void DrawText(std::string_view text, Vector2 position, float fontSize, Color color);

  // Rebuilds element's display list by calling its generateVisualContent.
  static void Regenerate(VisualElement& element);

 private:
  VisualElement& element_;
  DisplayList& list_;
  Painter2D painter_;
};

}  // namespace engine
