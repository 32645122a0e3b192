// `PointCloudMesh`: turns a point batch of the tracking service (packed records of `stride` bytes,
// each starting with three little-endian float32 x, y, z) into a mesh of points, one 32-bit index
// per point, with x mirrored into the scene's handedness; and moves and turns the cloud in its
// parent's space. Its vertex and index buffers, and the mesh's own, grow to the largest batch
// seen and never shrink, so only a batch larger than every earlier one allocates. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/tracking/proto/point_batch.pb.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class PointCloudMesh : public engine::MonoBehaviour {
 public:
  // The bytes of x, y and z at the start of every record.
  static constexpr std::uint32_t kCoordinateBytes = 12;

  PointCloudMesh() = default;
  // A copy makes its own mesh and buffers when it starts.
  PointCloudMesh(const PointCloudMesh& other) : engine::MonoBehaviour(other) {}

  // Made when the component starts and given to the object's MeshFilter (added when missing).
  engine::Ref<engine::Mesh> cloudMesh;
  // The object's renderer, taken at start.
  engine::Ref<engine::Renderer> pointRenderer;

  // A batch flagged empty clears the mesh. Otherwise every whole record becomes a point (bytes
  // after the last whole record are ignored). A stride of 0, or records too short for their x, y
  // and z to lie inside the data, are refused with InvalidDataError before the mesh changes.
  void SetPoints(const link::PointBatch& batch);
  void Clear();
  void Translate(engine::Vector3 d);
  // Turns about the object's own axes.
  void Rotate(engine::Vector3 eulerDegrees);
  // Local position p, identity rotation.
  void ResetPose(engine::Vector3 p);
  engine::Vector3 GetLocalPosition() const;
  // Degrees, each in [0, 360).
  engine::Vector3 GetLocalEulerAngles() const;

  // The reusable buffers (their sizes are the largest batch so far).
  const std::vector<engine::Vector3>& Vertices() const { return vertices_; }
  const std::vector<std::int32_t>& Indices() const { return indices_; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Vector3> vertices_;
  std::vector<std::int32_t> indices_;
};

}  // namespace appweave
