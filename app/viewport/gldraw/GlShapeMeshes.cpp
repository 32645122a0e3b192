/*
 * Builds four of the kit's meshes from code and borrows the engine's built-in ones. The disc and
 * cone grow a fan of triangles by turning one rim point step by step about an axis, while the
 * pyramid and bone are fixed corner lists with three vertices per triangle. These four pass
 * through one helper; a built-in shape is instead read from a short-lived object.
 */
#include "app/viewport/gldraw/GlShapeMeshes.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/viewport/gldraw/GlDrawLiterals.h"
#include "app/viewport/gldraw/GlShapeCorners.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

namespace {

using engine::Mesh;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using namespace GlShapeCorners;

// Vertices go in before the triangles because the indices refer to them, and normals come last
// because they are derived from both.
Ref<Mesh> MakeMesh(std::string_view name, std::vector<Vector3> vertices, const std::vector<int32_t>& triangles,
                   bool normals) {
  Ref<Mesh> mesh = Mesh::Create(std::string(name));
  mesh->SetVertices(std::move(vertices));
  mesh->SetSubMeshCount(1);
  mesh->SetTriangles(triangles, 0);
  if (normals) mesh->RecalculateNormals();
  return mesh;
}

// A mesh of separate triangles, each vertex used once (flat-shaded).
Ref<Mesh> MakeFlatMesh(std::string_view name, std::initializer_list<Vector3> corners) {
  std::vector<Vector3> vertices(corners);
  std::vector<int32_t> triangles(vertices.size());
  for (size_t i = 0; i < triangles.size(); ++i) triangles[i] = static_cast<int32_t>(i);
  return MakeMesh(name, std::move(vertices), triangles, true);
}

}  // namespace

// The rim is closed by a second vertex at the starting point rather than by reusing index 1, so n
// segments give n + 2 vertices. With 30 segments that is 32 vertices and 30 triangles, the first
// (1, 0, 2) and the next (2, 0, 3). segments must be positive, since the step is 360 / segments.
Ref<Mesh> GlBuildDiscMesh(int32_t segments) {
  const Quaternion r = Quaternion::AngleAxis(StepDegrees(segments), Vector3::forward);
  std::vector<Vector3> vertices{Vector3::zero};
  std::vector<int32_t> triangles;
  Vector3 rim(0.0f, 0.5f, 0.0f);
  vertices.push_back(rim);
  rim = r * rim;
  vertices.push_back(rim);
  triangles.insert(triangles.end(), {1, 0, 2});
  for (int32_t k = 0; k < segments - 1; ++k) {
    rim = r * rim;
    vertices.push_back(rim);
    const auto j = static_cast<int32_t>(vertices.size() - 1);
    triangles.insert(triangles.end(), {j - 1, 0, j});
  }
  return MakeMesh(GlDrawLiterals::kDiscMeshName, std::move(vertices), triangles, false);
}

Ref<Mesh> GlBuildConeMesh(int32_t segments) {
  const Quaternion r = Quaternion::AngleAxis(StepDegrees(segments), Vector3::up);
  // Apex and base centre take indices 0 and 1, so the rim starts at 2 and the first step adds (2,
  // 1, 3) and (2, 3, 0).
  std::vector<Vector3> vertices{A, Vector3::zero};
  std::vector<int32_t> triangles;
  Vector3 rim(0.0f, 0.0f, 0.5f);
  vertices.push_back(rim);
  // After each new rim vertex b, the base triangle (a, centre, b) and the side (a, b, apex).
  const auto step = [&] {
    rim = r * rim;
    vertices.push_back(rim);
    const auto b = static_cast<int32_t>(vertices.size() - 1);
    triangles.insert(triangles.end(), {b - 1, 1, b, b - 1, b, 0});
  };
  step();
  for (int32_t k = 0; k < segments - 1; ++k) step();
  return MakeMesh(GlDrawLiterals::kConeMeshName, std::move(vertices), triangles, true);
}

Ref<Mesh> GlBuildPyramidMesh() {
  return MakeFlatMesh(GlDrawLiterals::kPyramidMeshName,
                      {B1, B2, B3, B1, B3, B4, B1, A, B2, B2, A, B3, B3, A, B4, B4, A, B1});
}

Ref<Mesh> GlBuildBoneMesh() {
  return MakeFlatMesh(GlDrawLiterals::kBoneMeshName, {W1, W2, T, W3, H, W4, W2, W1, H, W4, H, W1,
                                                      W3, W2, H, W4, T, W3, T, W2, W3, W4, W1, T});
}

Ref<Mesh> GlPrimitiveMesh(engine::PrimitiveType type) {
  const Ref<engine::GameObject> object = engine::CreatePrimitive(type);
  // Hidden in the hierarchy and never rendered: it only lends its mesh.
  object->SetHideFlags(engine::HideFlags::HideInHierarchy);
  // While the application plays, the object lasts until the end of the frame, so its renderer is
  // switched off to keep it from being drawn.
  if (const Ref<engine::Renderer> renderer = object->GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
  Ref<Mesh> mesh;
  // Read before the object is destroyed; without a mesh filter the result stays null.
  if (const Ref<engine::MeshFilter> filter = object->GetComponent<engine::MeshFilter>()) mesh = filter->sharedMesh();
  if (engine::Application::isPlaying()) {
    engine::Object::Destroy(object);
  } else {
    engine::Object::DestroyImmediate(object);
  }
  return mesh;
}

}  // namespace appweave
