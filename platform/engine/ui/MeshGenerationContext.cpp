/*
 * Runs an element's drawing callback and records its meshes and text into the display list.
 * Regenerate clears the list and passes the callback a context; Allocate and DrawText each fill a
 * slot and push a command holding that slot's index, so commands keep the order of the calls. Mesh
 * contents are written afterwards through the returned MeshWriteData.
 */
#include "platform/engine/ui/MeshGenerationContext.h"

#include <exception>
#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

void MeshWriteData::SetNextVertex(const UiVertex& vertex) {
  // Vertices beyond the allocated count are dropped without an error.
  if (nextVertex_ < static_cast<int>(mesh_.vertices.size())) mesh_.vertices[static_cast<std::size_t>(nextVertex_++)] = vertex;
}
void MeshWriteData::SetNextIndex(std::uint16_t index) {
  if (nextIndex_ < static_cast<int>(mesh_.indices.size())) {
    // An index past the vertices would read out of range when drawn: clamp it to 0.
    mesh_.indices[static_cast<std::size_t>(nextIndex_++)] = index < mesh_.vertices.size() ? index : 0;
  }
}
void MeshWriteData::SetAllVertices(std::span<const UiVertex> vertices) {
  for (const auto& v : vertices) SetNextVertex(v);
}
void MeshWriteData::SetAllIndices(std::span<const std::uint16_t> indices) {
  for (auto i : indices) SetNextIndex(i);
}

MeshWriteData MeshGenerationContext::Allocate(int vertexCount, int indexCount, Ref<Texture> texture) {
  // The vertex limit keeps every vertex within reach of a 16-bit index.
  if (vertexCount < 0 || indexCount < 0 || vertexCount > 65535 || indexCount > 65535 * 3) {
    throw ArgumentException("MeshGenerationContext::Allocate: bad vertex or index count");
  }
  // Slots past meshCount are reused before the list grows, so each field is set again below.
  // Zeroing the indices keeps an earlier mesh's values from showing through where the caller
  // writes none.
  if (list_.meshCount == list_.meshes.size()) list_.meshes.emplace_back();
  MeshData& mesh = list_.meshes[list_.meshCount];
  mesh.vertices.resize(static_cast<std::size_t>(vertexCount));
  mesh.indices.assign(static_cast<std::size_t>(indexCount), 0);
  mesh.texture = std::move(texture);
  PaintCommand c;
  c.op = PaintOp::Mesh;
  c.index = static_cast<int>(list_.meshCount++);
  list_.commands.push_back(c);
  MeshWriteData data(mesh);
  data.vertexCount_ = vertexCount;
  return data;
}

void MeshGenerationContext::DrawText(std::string_view text, Vector2 position, float fontSize, Color color) {
  if (list_.textCount == list_.texts.size()) list_.texts.emplace_back();
  TextRun& run = list_.texts[list_.textCount];
  run.text.assign(text.data(), text.size());
  run.position = position;
  run.fontSize = fontSize;
  run.color = color;
  PaintCommand c;
  c.op = PaintOp::Text;
  c.index = static_cast<int>(list_.textCount++);
  list_.commands.push_back(c);
}

void MeshGenerationContext::Regenerate(VisualElement& element) {
  DisplayList& list = element.displayList();
  list.Clear();
  if (!element.generateVisualContent) return;
  MeshGenerationContext context(element, list);
  try {
    element.generateVisualContent(context);
  } catch (...) {
    // The exception stops here; commands recorded before the throw stay in the list.
    Debug::LogException(std::current_exception());
  }
}

}  // namespace engine
