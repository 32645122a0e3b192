// The light views' scene parts that the rasteriser (which builds later) would draw, as plain
// components: the point-cloud renderer's interface (its component is the web services library's),
// the floor-level framing cameras, the render feature that draws recorded images behind a take,
// the command buffer the draw callbacks add to, and the shader set-up of the floor and point
// materials. Each keeps what the controllers set, which is what their behaviour is observed by.
// The studio's own view objects are in StudioViewObjects.h. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/core/RendererCommandBuffer.h"
#include "app/core/seams/ViewportSeam.h"
#include "app/tracking/proto/point_cloud.pb.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/ComputeBuffer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

// A camera's matrices and framing as plain data. The viewport library's engine-backed camera
// draws with these values; this plain form (the core tests' stand-in) only keeps them.
class ViewCamera : public engine::MonoBehaviour {
 public:
  // From now on the camera draws into a picture the size of the element's box, shown as the
  // element's background; the plain form draws nothing.
  virtual void ShowIn(engine::VisualElement& /*element*/) {}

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

// The command buffer of one view render: the point cloud adds its indirect draw to it.
using RecordedCommandBuffer = RendererCommandBuffer;

// The point-cloud component: it keeps the newest points in a GPU buffer (grown to the next power
// of two when they do not fit, never shrunk) and draws them all in one indirect procedural draw,
// 6 vertices and one instance per point, so a cloud of any size costs one draw call. The web
// services library's PointCloudRenderer is the component the scenes hold; tests use their own.
// Material is assigned in the scene and replaced by a private copy when the component starts;
// Camera is the camera whose matrices the area set-up view's draw uses.
class IPointCloudRenderer : public engine::MonoBehaviour {
 public:
  // The point shader's pass and the material properties it reads: the point buffer (one Vector3
  // per element) and the object-to-world matrix the points are placed with.
  static constexpr const char* kDrawPass = "PointCloud";
  static constexpr std::string_view kPointBufferProperty = "_Points";
  static constexpr std::string_view kObjectToWorldProperty = "_ObjectToWorld";

  engine::Ref<engine::Material> Material;
  engine::Ref<ViewCamera> Camera;

  // Decodes a point message of the auxiliary stream and uploads its points. A message whose
  // packed data is too short for its point count is refused with a logged error; the previous
  // points stay.
  virtual void SetPoints(const link::PointCloudFrame& message) = 0;
  // Uploads points (engine frame) and sets the draw arguments to {6, point count, 0, 0}.
  virtual void EnsureBufferCapacity(std::span<const engine::Vector3> points) = 0;
  // The indirect-argument buffer (one element of four uint32); null before the component starts.
  virtual std::shared_ptr<engine::ComputeBuffer> ArgumentBuffer() const = 0;

  // The index of the material's pass of that name; -1 without a material, without such a pass,
  // or with the pass switched off.
  std::int32_t FindPass(std::string_view name) const;
  // Adds the cloud's indirect draw (Material, its point pass, triangles, the argument buffer at
  // offset 0) with matrix to a recorded command buffer; other buffers get nothing.
  void AddDraw(ICommandBuffer& commands, const engine::Matrix4x4& matrix) const;
};

// The render feature that draws the recorded camera image behind the scene: the switch the
// controllers hold. The viewport library's pipeline feature derives from it and becomes the
// instance when the pipeline creates it; the pass is added only while PassEnabled is set.
class ViewportRenderFeature {
 public:
  virtual ~ViewportRenderFeature() = default;

  bool PassEnabled = false;
  // The feature created last; null before the pipeline created one.
  static std::shared_ptr<ViewportRenderFeature>& Instance();
  // Waits until there is an instance, switches its pass off and ends.
  static engine::IEnumerator CreateRoutine();
};

namespace SceneVisualSetup {
// Properties of the floor and point materials besides the clip volume (LiveMaterialProperties):
// two colour vectors and two alphas.
inline constexpr std::string_view kColourA = "_OutlineColorA";
inline constexpr std::string_view kColourB = "_OutlineColorB";
inline constexpr std::string_view kAlphaA = "_OutlineAlphaA";
inline constexpr std::string_view kAlphaB = "_OutlineAlphaB";

// Sets the clip volume of points (engine frame) on material: the smallest and largest x, the
// floor height, width, the smallest and largest z. Without points nothing is set: an empty
// outline has no extents, so the material keeps its previous volume.
void SetClipVolume(engine::Material& material, std::span<const engine::Vector3> points, float width);

// Sets ten properties on every material, in this order: the clip volume of points with width a
// (six values), then first, second, f and g. Missing materials are skipped. Returns the number
// of materials.
std::int32_t ApplyShaderProperties(std::span<const engine::Vector3> points,
                                   std::span<const engine::Ref<engine::Material>> materials, float a,
                                   engine::Vector4 first, engine::Vector4 second, float f, float g);
}  // namespace SceneVisualSetup

}  // namespace appweave
