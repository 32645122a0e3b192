/*
 * Generates a square floor grid as a single mesh of thin flat quads and shows it through a child
 * object. Build lists the line segments, widens each into four vertices and six indices, fills the
 * mesh and then attaches it with the line material. OnDestroy releases the mesh that Build stored.
 */
#include "app/viewport/scene/FloorGrid.h"

#include <string>
#include <utility>
#include <vector>

#include "app/viewport/ViewportHelperValues.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"

namespace appweave {

namespace values = ViewportHelperValues;
using engine::Vector3;

namespace {

struct LineSegment {
  Vector3 start;
  Vector3 end;
};

constexpr float kMinDirectionLength = 1e-5f;

}  // namespace

void FloorGrid::Build() {
  // Too large a count is logged and leaves no mesh or child behind.
  if (cellCount > kMaxCellCount) {
    engine::Debug::LogError(std::string(values::kFloorGridTooLargeLog) + std::to_string(cellCount));
    return;
  }
  // Centres the grid on the origin with cells one unit wide: cellCount 4 gives half = 2 and lines
  // at -2, -1, 0, 1 and 2 in each direction, ten segments in all.
  const float half = static_cast<float>(cellCount) * 0.5f;
  std::vector<LineSegment> segments;
  for (int32_t i = 0; i <= cellCount; ++i) {
    const float t = static_cast<float>(i) - half;
    segments.push_back({Vector3(t, height, -half), Vector3(t, height, half)});  // along z
    segments.push_back({Vector3(-half, height, t), Vector3(half, height, t)});  // along x
  }

  const engine::Ref<engine::Transform> self = transform();
  std::vector<Vector3> vertices;
  std::vector<int32_t> indices;
  vertices.reserve(segments.size() * 4);
  indices.reserve(segments.size() * 6);
  for (const LineSegment& s : segments) {
    const Vector3 d = s.end - s.start;
    const float length = d.magnitude();
    // With cellCount 0 the segments have no length; a zero direction avoids dividing by it and
    // yields a quad without area.
    const Vector3 direction = length > kMinDirectionLength ? d / length : Vector3::zero;
    // For a line along z this points along x, so a lineWidth of 0.02 puts the corners 0.01 to
    // either side.
    const Vector3 side = Vector3::Cross(Vector3::up, direction) * (lineWidth * 0.5f);
    const auto q = static_cast<int32_t>(vertices.size());
    for (const Vector3 corner : {s.start - side, s.start + side, s.end + side, s.end - side}) {
      // Corners are laid out in world space and converted to this object's local space, so its
      // pose at build time does not displace the grid.
      vertices.push_back(self->InverseTransformPoint(corner + offset));
    }
    // Corners 0-3-2 and 0-2-1.
    for (const int32_t k : {0, 3, 2, 0, 2, 1}) indices.push_back(q + k);
  }

  const std::string name(values::kFloorGridName);
  gridMesh = engine::Mesh::Create(name);
  gridMesh->SetVertices(std::move(vertices));
  gridMesh->SetSubMeshCount(1);
  gridMesh->SetTriangles(indices, 0);
  // Normals and bounds are derived from the vertices and triangles, so both must be set by now.
  gridMesh->RecalculateNormals();
  gridMesh->RecalculateBounds();

  const engine::Ref<engine::GameObject> child = engine::GameObject::Create(name);
  // Parenting without keeping the world pose leaves the child's local transform at identity, which
  // the vertices rely on, being in this object's space.
  child->transform()->SetParent(self, false);
  child->AddComponent<engine::MeshFilter>()->SetSharedMesh(gridMesh);
  const engine::Ref<engine::MeshRenderer> renderer = child->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterials({lineMaterial});
  renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
  renderer->SetReceiveShadows(false);
}

void FloorGrid::OnDestroy() {
  // The mesh is an object of its own that does not go away with the child showing it; it is null
  // if nothing was built.
  if (gridMesh) engine::Object::Destroy(gridMesh);
}

}  // namespace appweave
