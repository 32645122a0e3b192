/*
 * Decodes point batches into a mesh drawn as separate points. Start makes the mesh that SetPoints
 * and Clear write to, so it must run before either. SetPoints checks the batch, fills `vertices_`
 * and `indices_`, then hands the mesh just the part in use. The pose methods touch only the
 * object's local transform, so a new batch keeps the cloud where it was moved.
 */
#include "app/viewport/scene/PointCloudMesh.h"

#include <span>
#include <string>

#include "app/foundation/Errors.h"
#include "app/tracking/LinkArrays.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/render/MeshFilter.h"

namespace appweave {

using engine::Vector3;

void PointCloudMesh::Start() {
  cloudMesh = engine::Mesh::Create(std::string(ViewSceneValues::kPointCloudMeshName));
  // 16-bit indices can address no more than 65,536 vertices, which would limit the size of a
  // batch.
  cloudMesh->SetIndexFormat(engine::IndexFormat::UInt32);
  engine::Ref<engine::MeshFilter> filter = GetComponent<engine::MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
  filter->SetSharedMesh(cloudMesh);
  pointRenderer = GetComponent<engine::Renderer>();
}

void PointCloudMesh::OnDestroy() { engine::Object::Destroy(cloudMesh); }

void PointCloudMesh::SetPoints(const link::PointBatch& batch) {
  if (batch.info().empty()) {
    Clear();
    return;
  }
  const std::uint64_t stride = batch.info().stride();
  const std::string& data = batch.data();
  if (stride == 0) throw InvalidDataError("PointCloudMesh: a point batch with a stride of 0 bytes");
  // Rounds down to whole records. For 16 bytes of data and a stride of 8, n is 2 and the last
  // record would need bytes 8 to 19, so the check below refuses it; its n > 0 test keeps n - 1
  // from wrapping when there is no whole record.
  const std::uint64_t n = data.size() / stride;
  // Only a stride under 12 bytes can leave the last record's coordinates past the data.
  if (n > 0 && (n - 1) * stride + kCoordinateBytes > data.size()) {
    throw InvalidDataError("PointCloudMesh: records of " + std::to_string(stride) +
                           " bytes are too short for their three coordinates");
  }
  const auto count = static_cast<std::size_t>(n);
  // The buffers may stay longer than this batch, with old points past `count`; the spans below end
  // at `count` so that those are not drawn.
  if (vertices_.size() < count) vertices_.resize(count);
  if (indices_.size() < count) indices_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t o = i * static_cast<std::size_t>(stride);
    // Negating x alone mirrors the cloud across the x = 0 plane.
    vertices_[i] = Vector3(-ReadFloatAt(data, o), ReadFloatAt(data, o + 4), ReadFloatAt(data, o + 8));
    indices_[i] = static_cast<std::int32_t>(i);
  }
  // The mesh's own storage is reused (no Clear, which would drop it): it holds nothing but these
  // vertices and the one point list.
  cloudMesh->CopyVertices(std::span<const Vector3>(vertices_.data(), count));
  cloudMesh->SetSubMeshCount(1);
  cloudMesh->SetIndices(std::span<const std::int32_t>(indices_.data(), count), engine::MeshTopology::Points, 0, true);
}

// Empties the mesh only; `vertices_` and `indices_` keep their size for the next batch.
void PointCloudMesh::Clear() { cloudMesh->Clear(); }

void PointCloudMesh::Translate(Vector3 d) { transform()->SetLocalPosition(transform()->localPosition() + d); }

void PointCloudMesh::Rotate(Vector3 eulerDegrees) {
  // Multiplying on the right applies the new turn in the object's already rotated frame; the
  // reverse order would turn it about the parent's axes.
  transform()->SetLocalRotation(transform()->localRotation() * engine::Quaternion::Euler(eulerDegrees));
}

void PointCloudMesh::ResetPose(Vector3 p) { transform()->SetLocalPositionAndRotation(p, engine::Quaternion::identity); }

Vector3 PointCloudMesh::GetLocalPosition() const { return transform()->localPosition(); }

Vector3 PointCloudMesh::GetLocalEulerAngles() const { return transform()->localEulerAngles(); }

}  // namespace appweave
