/*
 * Samples a scalar field on a grid and shows its zero surface as a mesh on a child object. Init
 * makes the lasting objects; Build fills the grid, has the extractor write vertices in grid-index
 * units, scales them back into the padded box and passes them to SetMesh, which refills the same
 * mesh. The resolutions must keep their values from Init on, because the grid is sized there while
 * Build reads them again.
 */
#include "app/avatar/FieldSurfaceView.h"

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/PaddedBounds.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace lit = AvatarLiterals;
using engine::Ref;
using engine::Vector3;

namespace {

// Both ends are included: at resolution 32, index 0 gives 0 and index 31 gives 31 / 31 = 1. A
// resolution of 1 would divide by zero.
float Fraction(int32_t i, int32_t resolution) {
  return engine::Mathf::Clamp01(static_cast<float>(i) / static_cast<float>(resolution - 1));
}

}  // namespace

void FieldSurfaceView::Init(engine::Color colour) {
  IPoseKinematicsFactory& kinematics = PoseKinematicsSeam::Get();
  extractor_ = kinematics.CreateSurfaceExtractor(extractorKind == 1 ? 1 : 0, 0.0f);
  grid_ = kinematics.CreateScalarGrid3D(resolutionX, resolutionY, resolutionZ);
  const Ref<engine::GameObject> child = engine::GameObject::Create(std::string(lit::kSurfaceObjectName));
  child->transform()->SetParent(transform(), true);
  meshRenderer_ = child->AddComponent<engine::MeshRenderer>();
  meshFilter_ = child->AddComponent<engine::MeshFilter>();
  mesh_ = engine::Mesh::Create();
  // Sixteen-bit indices reach at most 65,536 vertices, which the surface of a fine grid can
  // exceed.
  mesh_->SetIndexFormat(engine::IndexFormat::UInt32);
  if (surfaceMaterial) {
    // The colour goes on a copy, so that surfaceMaterial itself stays unchanged.
    Ref<engine::Material> material = engine::Material::CreateCopy(*surfaceMaterial);
    material->SetColor(lit::kColorProperty, colour);
    meshRenderer_->SetMaterials({material});
  }
  meshFilter_->SetSharedMesh(mesh_);
}

Ref<engine::GameObject> FieldSurfaceView::Build(const IPointField* field, const engine::Bounds& bounds) {
  if (!grid_ || !extractor_ || !mesh_) throw InvalidOperationError("FieldSurfaceView::Build before Init");
  if (field == nullptr) throw ArgumentMissingError("FieldSurfaceView::Build: the field is missing");
  const PaddedBounds box{bounds, kMargin};
  for (int32_t i = 0; i < resolutionX; ++i) {
    for (int32_t j = 0; j < resolutionY; ++j) {
      for (int32_t k = 0; k < resolutionZ; ++k) {
        const Vector3 p = box.PointAt(Fraction(i, resolutionX), Fraction(j, resolutionY), Fraction(k, resolutionZ));
        // Negating leaves the zero surface where it is and only swaps the positive and negative
        // sides.
        grid_->Set(i, j, k, -field->Evaluate(p));
      }
    }
  }
  std::vector<Vector3> vertices;
  // Stays empty, which makes SetMesh compute the normals from the triangles.
  std::vector<Vector3> normals;
  std::vector<int32_t> indices;
  extractor_->Extract(*grid_, vertices, indices);
  // Grid-index coordinates to the padded box.
  for (Vector3& v : vertices) {
    // The divisor matches Fraction: at resolution 32, x = 15.5 becomes 0.5, the middle of the box.
    v = box.PointAt(v.x / static_cast<float>(resolutionX - 1), v.y / static_cast<float>(resolutionY - 1),
                    v.z / static_cast<float>(resolutionZ - 1));
  }
  return SetMesh(vertices, normals, indices);
}

Ref<engine::GameObject> FieldSurfaceView::SetMesh(const std::vector<Vector3>& vertices, const std::vector<Vector3>& normals,
                                                  const std::vector<int32_t>& indices) {
  // The old triangles go first, as a shorter vertex list could leave them pointing past its end.
  mesh_->Clear();
  mesh_->SetVertices(vertices);
  mesh_->SetSubMeshCount(1);
  mesh_->SetTriangles(indices, 0, false);
  if (!normals.empty()) {
    mesh_->SetNormals(normals);
  } else {
    mesh_->RecalculateNormals();
  }
  mesh_->RecalculateBounds();
  return GetSurfaceObject();
}

Ref<engine::GameObject> FieldSurfaceView::GetSurfaceObject() const {
  return meshRenderer_ ? meshRenderer_->gameObject() : Ref<engine::GameObject>();
}

}  // namespace appweave
