/*
 * Builds the dashed ring's mesh and material once and afterwards changes only the renderer's
 * state, the colour or the object's position. Start, Show and SetColor all pass through SetUp,
 * whose first run creates everything, so they may come in any order. Hide does not create
 * anything. `sourceMaterial`, `radius`, `width` and `segments` are read only in that first run, so
 * they must be set before it.
 */
#include "app/viewport/scene/GroundRing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

using engine::Vector3;

namespace {

const engine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

engine::Ref<engine::Mesh> GroundRing::BuildMesh(float radius, float width, std::int32_t segments) {
  std::vector<Vector3> vertices;
  std::vector<std::int32_t> indices;
  // The guard keeps a negative count from turning into a huge size in the casts below.
  if (segments > 0) {
    vertices.reserve(4 * static_cast<std::size_t>(segments));
    indices.reserve(6 * static_cast<std::size_t>(segments));
  }
  // The max avoids a division by zero; with no segments the loop does not run and the step goes
  // unused.
  const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(std::max(segments, 1));
  for (std::int32_t k = 0; k < segments; ++k) {
    // With 100 segments, k = 0, 4, ... 96 are skipped: 25 gaps and 75 quads, so 300 vertices and
    // 450 indices.
    if (k % 4 == 0) continue;  // every fourth segment is a gap
    const float a0 = static_cast<float>(k) * step;
    const float a1 = static_cast<float>(k + 1) * step;
    const Vector3 p0(radius * std::cos(a0), 0.0f, radius * std::sin(a0));
    const Vector3 p1(radius * std::cos(a1), 0.0f, radius * std::sin(a1));
    const Vector3 along = p1 - p0;
    // With a radius of 0 both ends coincide; the zero direction then collapses the quad instead of
    // dividing by a zero length.
    const Vector3 d = along.magnitude() > 1e-5f ? along.normalized() : Vector3::zero;
    // The chord's direction turned a quarter in the floor plane, half the width long; for a
    // positive radius it points towards the centre, so p + n is the inner edge.
    const Vector3 n = Vector3(-d.z, 0.0f, d.x) * (width / 2.0f);
    const auto v = static_cast<std::int32_t>(vertices.size());
    vertices.insert(vertices.end(), {p0 + n, p0 - n, p1 + n, p1 - n});
    // Both triangles wind the same way, with the cross product of their edges along +y, so the
    // whole ring faces up.
    indices.insert(indices.end(), {v, v + 2, v + 1, v + 2, v + 3, v + 1});
  }
  engine::Ref<engine::Mesh> mesh = engine::Mesh::Create(std::string(ViewSceneValues::kGroundRingMeshName));
  mesh->SetVertices(std::move(vertices));
  mesh->SetSubMeshCount(1);
  mesh->SetTriangles(indices, 0);
  mesh->RecalculateNormals();
  return mesh;
}

void GroundRing::SetUp() {
  // Returning early also keeps a colour given before Start: a second run would set it back to
  // white.
  if (setUp_) return;
  setUp_ = true;
  meshFilter = gameObject()->AddComponent<engine::MeshFilter>();
  meshRenderer = gameObject()->AddComponent<engine::MeshRenderer>();
  // Colouring the copy leaves `sourceMaterial` unchanged for its other users.
  material_ = engine::Material::CreateCopy(*sourceMaterial);
  material_->SetColor(ViewSceneValues::kColourProperty, kWhite);
  material_->SetRenderQueue(kRenderQueue);
  meshRenderer->SetMaterials({material_});
  meshRenderer->SetSortingOrder(kSortingOrder);
  meshRenderer->SetEnabled(false);
  ringMesh = BuildMesh(radius, width, segments);
  meshFilter->SetSharedMesh(ringMesh);
  material_->SetColor(ViewSceneValues::kColourProperty, kWhite);
  meshRenderer->SetEnabled(true);
}

void GroundRing::OnDestroy() {
  engine::Object::Destroy(ringMesh);
  engine::Object::Destroy(material_);
}

void GroundRing::Show() {
  SetUp();
  meshRenderer->SetEnabled(true);
}

void GroundRing::Hide() {
  // Before SetUp there is no renderer to switch off, and SetUp later ends with the renderer
  // enabled.
  if (meshRenderer) meshRenderer->SetEnabled(false);
}

void GroundRing::SetColor(const engine::Color& colour) {
  SetUp();
  material_->SetColor(ViewSceneValues::kColourProperty, colour);
}

void GroundRing::SetGroundPosition(float x, float z) {
  const Vector3 p = transform()->position();
  transform()->SetPosition(Vector3(x, p.y, z));
}

engine::Vector2 GroundRing::GetGroundPosition() const {
  const Vector3 p = transform()->position();
  return engine::Vector2(p.x, p.z);
}

}  // namespace appweave
