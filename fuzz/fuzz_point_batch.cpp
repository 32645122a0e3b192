// Entry point for the point cloud mesh's batch reader: the input is parsed as a PointBatch and
// handed to a started PointCloudMesh. A batch flagged empty clears the mesh; any other is accepted
// exactly when its stride is not 0 and the last whole record's x, y and z lie inside the data, and
// the mesh then holds one point per whole record, (-x, y, z) of the record's first three floats,
// with indices 0..n-1; a refused batch leaves the mesh's points as they were.
#include <cstdint>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/tracking/LinkArrays.h"
#include "app/viewport/scene/PointCloudMesh.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"

using fuzz_support::Require;
using fuzz_support::SameFloat;

namespace {

// One component for the whole run, started once so that its mesh exists.
appweave::PointCloudMesh& Cloud() {
  static const engine::Ref<appweave::PointCloudMesh> cloud = [] {
    const auto component = engine::GameObject::Create("Cloud")->AddComponent<appweave::PointCloudMesh>();
    engine::PlayerLoop::RunFrame(0.0);
    return component;
  }();
  return *cloud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::link::PointBatch batch;
  if (!batch.ParseFromArray(data, static_cast<int>(size))) return 0;
  appweave::PointCloudMesh& cloud = Cloud();
  const engine::Mesh& mesh = *cloud.cloudMesh;
  const int before = mesh.vertexCount();

  const std::string& bytes = batch.data();
  const std::uint64_t stride = batch.info().stride();
  const std::uint64_t records = stride == 0 ? 0 : bytes.size() / stride;
  const bool fits = stride != 0 && (records == 0 || (records - 1) * stride + 12 <= bytes.size());
  const bool accepted = batch.info().empty() || fits;

  bool refused = false;
  try {
    cloud.SetPoints(batch);
  } catch (const appweave::InvalidDataError&) {
    refused = true;
  }
  Require(refused != accepted, "acceptance differs from the byte check");
  if (refused) {
    Require(mesh.vertexCount() == before, "a refused batch changed the mesh");
    return 0;
  }
  if (batch.info().empty()) {
    Require(mesh.vertexCount() == 0, "an empty batch left points");
    return 0;
  }
  Require(static_cast<std::uint64_t>(mesh.vertexCount()) == records, "point count differs");
  const std::vector<std::int32_t>& indices = mesh.GetIndices(0);
  Require(indices.size() == records, "index count differs");
  for (std::size_t i = 0; i < records; ++i) {
    const std::size_t o = i * stride;
    const engine::Vector3& p = mesh.vertices()[i];
    Require(SameFloat(p.x, -appweave::ReadFloatAt(bytes, o)) && SameFloat(p.y, appweave::ReadFloatAt(bytes, o + 4)) &&
                SameFloat(p.z, appweave::ReadFloatAt(bytes, o + 8)),
            "point value differs");
    Require(indices[i] == static_cast<std::int32_t>(i), "index differs");
  }
  return 0;
}
