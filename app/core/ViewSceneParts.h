// The light views' scene parts that the rasteriser (which builds later) would draw, as plain
// components: the point-cloud renderer with its material, indirect-draw arguments and camera, the
// floor-level framing cameras, the render feature that draws recorded images behind a take, the
// command buffer the draw callbacks add to, and the shader set-up of the capture-area highlight.
// Each keeps what the controllers set, which is what their behaviour is observed by. The studio's
// own view objects are in StudioViewObjects.h. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/seams/ViewportSeam.h"
#include "app/tracking/proto/point_cloud.pb.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"

namespace appweave {

// A camera's matrices and framing as plain data.
class ViewCamera : public engine::MonoBehaviour {
 public:
  bool Orthographic = false;
  float Aspect = 1.0f;
  float OrthographicSize = 5.0f;
  float NearClip = 0.3f;
  float FarClip = 1000.0f;
  float FieldOfView = 60.0f;  // degrees, vertical

  // The camera looks along its transform's +z; view space looks along -z (right-handed), so the
  // world-to-camera matrix flips z after inverting the transform.
  engine::Matrix4x4 WorldToCameraMatrix() const;
  engine::Matrix4x4 ProjectionMatrix() const;
};

// One procedural indirect draw as the point-cloud callback adds it.
struct IndirectDraw {
  engine::Matrix4x4 Matrix;
  engine::Ref<engine::Material> Material;
  std::int32_t Pass = -1;
  std::int32_t Topology = 0;  // 0: triangles
  std::array<std::uint32_t, 4> Arguments{};
  std::int32_t ArgumentOffset = 0;
};

// The command buffer of one view render: it records the draws added to it.
class RecordedCommandBuffer : public ICommandBuffer {
 public:
  void DrawProceduralIndirect(const IndirectDraw& draw) { Draws.push_back(draw); }
  std::vector<IndirectDraw> Draws;
};

// The point-cloud component: its material, the uploaded points (the compute buffer, grown to the
// next power of two when they do not fit), the indirect-draw arguments (6 vertices per point,
// one instance per point) and the camera whose matrices the draw uses.
class PointCloudRenderer : public engine::MonoBehaviour {
 public:
  static constexpr const char* kDrawPass = "PointCloud";

  engine::Ref<engine::Material> Material;
  engine::Ref<ViewCamera> Camera;
  std::vector<engine::Vector3> Points;
  std::size_t Capacity = 0;
  // Vertices per instance, instance count, first vertex, first instance.
  std::array<std::uint32_t, 4> Arguments{6, 0, 0, 0};
  std::int32_t UploadCount = 0;

  void UploadPoints(std::span<const engine::Vector3> points);
  // Uploads the message's points (engine frame; see DecodePointCloud).
  void SetPoints(const link::PointCloudFrame& message);
  // The index of the material's pass of that name; -1 when there is no material.
  std::int32_t FindPass(std::string_view name) const;
};

// The render feature that draws the recorded camera image behind the scene. Its routine creates
// the one instance; the pass is added only while PassEnabled is set.
class ViewportRenderFeature {
 public:
  bool PassEnabled = false;
  // The instance; null before a routine created it.
  static std::shared_ptr<ViewportRenderFeature>& Instance();
  // Creates the instance (once) and ends.
  static engine::IEnumerator CreateRoutine();
};

// The named shader properties of the capture-area highlight, set once at start-up.
struct OutlineShading {
  std::span<const engine::Vector3> Points;
  bool Flag = false;
  float Width = 0.0f;
  engine::Color ColourA;
  engine::Color ColourB;
  float AlphaA = 1.0f;
  float AlphaB = 1.0f;
};

namespace SceneVisualSetup {
// Property names the point and outline shaders read.
inline constexpr std::string_view kPointCount = "_OutlinePointCount";
inline constexpr std::string_view kFlag = "_OutlineFlag";
inline constexpr std::string_view kWidth = "_OutlineWidth";
inline constexpr std::string_view kColourA = "_OutlineColorA";
inline constexpr std::string_view kColourB = "_OutlineColorB";
inline constexpr std::string_view kAlphaA = "_OutlineAlphaA";
inline constexpr std::string_view kAlphaB = "_OutlineAlphaB";
// Per point i: "_OutlinePoint<i>X" and "_OutlinePoint<i>Z" (engine frame, metres).
std::string PointProperty(std::size_t index, char axis);

// Sets the properties on every material; missing materials are skipped.
void ApplyShaderProperties(const OutlineShading& shading, std::span<const engine::Ref<engine::Material>> materials);
}  // namespace SceneVisualSetup

}  // namespace appweave
