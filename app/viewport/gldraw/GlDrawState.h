#pragma once
// The drawing kit's one process-wide record: how finely curved geometry is built, whether the
// kit is initialised (its scratch mesh exists) and a batch is open, its two materials, the
// camera, pose and screen conversion the open batch bound, the primitive now open, and the cached geometry (nine
// meshes and nine outlines, each outline a flat list of point pairs). The kit owns all of it for
// the life of the process. Main thread only, inside render callbacks; one batch at a time.

#include <cstdint>
#include <vector>

#include "app/viewport/gldraw/GlDrawMode.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/ScreenToWorldMapping.h"

namespace appweave {

struct GlDrawState {
  int32_t SegmentCount = 30;
  engine::Ref<engine::Mesh> ScratchMesh;
  bool BatchOpen = false;
  engine::Ref<engine::Material> LineMaterial;
  engine::Ref<engine::Material> SolidMaterial;
  float ScreenDepthOffset = 0.001f;
  engine::Ref<engine::Camera> BatchCamera;
  engine::Vector3 CameraPosition;
  engine::Quaternion CameraRotation;  // all zero until the first batch closes, then identity
  GlDrawMode CurrentMode = GlDrawMode::None;
  // BatchCamera's screen-to-world conversion as the batch opened (its matrices taken once, so
  // that screen-space drawing does not invert them for every vertex).
  engine::ScreenToWorldMapping ScreenMapping;

  engine::Ref<engine::Mesh> DiscMesh;
  engine::Ref<engine::Mesh> QuadMesh;
  engine::Ref<engine::Mesh> CubeMesh;
  engine::Ref<engine::Mesh> SphereMesh;
  engine::Ref<engine::Mesh> CylinderMesh;
  engine::Ref<engine::Mesh> CapsuleMesh;
  engine::Ref<engine::Mesh> ConeMesh;
  engine::Ref<engine::Mesh> PyramidMesh;
  engine::Ref<engine::Mesh> BoneMesh;

  std::vector<engine::Vector3> CircleOutline;
  std::vector<engine::Vector3> QuadOutline;
  std::vector<engine::Vector3> CubeOutline;
  std::vector<engine::Vector3> SphereOutline;
  std::vector<engine::Vector3> CylinderOutline;
  std::vector<engine::Vector3> CapsuleOutline;
  std::vector<engine::Vector3> ConeOutline;
  std::vector<engine::Vector3> PyramidOutline;
  std::vector<engine::Vector3> BoneOutline;

  // The record, created with the process (main thread only).
  static GlDrawState& Instance() {
    static GlDrawState state;
    return state;
  }
};

}  // namespace appweave
