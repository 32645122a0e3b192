/*
 * Manages the drawing kit's one shared state: the materials and meshes built on demand, the open
 * batch with its camera pose, and the immediate-mode primitive now open. GlDrawBegin initialises
 * and binds a camera, drawing operations switch primitives through GlDrawSetMode, and GlDrawEnd
 * returns the mode to None before it lets the camera go. The material setters close the open
 * primitive too, because the line material's pass is applied only on a change of mode; the next
 * line operation then picks up the new values.
 */
#include "app/viewport/gldraw/GlDrawBatch.h"

#include <string>

#include "app/viewport/gldraw/GlDrawLiterals.h"
#include "app/viewport/gldraw/GlDrawSolidShader.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "app/viewport/gldraw/GlShapeMeshes.h"
#include "app/viewport/gldraw/GlShapeOutlines.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/Shader.h"

namespace appweave {

namespace {

using engine::Material;
using engine::PrimitiveType;
using engine::Ref;
namespace L = GlDrawLiterals;

// These two factors give ordinary alpha blending, source x alpha + target x (1 - alpha): at alpha
// 0.25 the result is a quarter new colour and three quarters old.
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;
constexpr int kCullBack = 2;
constexpr int kCompareLessEqual = 4;
constexpr int kCompareAlways = 8;
constexpr float kInitialShading = 0.25f;

Ref<Material> MakeMaterial(std::string_view shaderName, std::string_view name) {
  Ref<Material> m = Material::Create(engine::Shader::Find(shaderName));
  m->SetName(std::string(name));
  // The kit's own scratch material: hidden and never saved.
  m->SetHideFlags(engine::HideFlags::HideAndDontSave);
  return m;
}

// Depth write, then depth test, on a material the engine may have destroyed.
void SetDepth(const Ref<Material>& m, int write, int test) {
  if (!m) return;
  m->SetInt(L::kZWrite, write);
  m->SetInt(L::kZTest, test);
}

}  // namespace

void GlDrawInitialize() {
  GlDrawState& s = GlDrawState::Instance();
  // The scratch mesh marks a finished set-up: it is tested first and created last, so a set-up
  // that fails part way is run again from the start by the next call.
  if (s.ScratchMesh) return;
  engine::UnloadUnusedAssets();

  s.LineMaterial = MakeMaterial(L::kLineShader, L::kLineMaterialName);
  s.LineMaterial->SetInt(L::kSrcBlend, kBlendSrcAlpha);
  s.LineMaterial->SetInt(L::kDstBlend, kBlendOneMinusSrcAlpha);
  s.LineMaterial->SetInt(L::kCull, kCullBack);
  SetDepth(s.LineMaterial, 1, kCompareAlways);

  // Registration has to come first, since MakeMaterial looks the shader up by name.
  RegisterGlDrawSolidShader();
  s.SolidMaterial = MakeMaterial(L::kSolidShader, L::kSolidMaterialName);
  s.SolidMaterial->SetInt(L::kCull, kCullBack);
  SetDepth(s.SolidMaterial, 1, kCompareAlways);
  s.SolidMaterial->SetFloat(L::kShading, kInitialShading);

  // The disc and cone meshes share this segment count with their outlines. The sphere, cylinder
  // and capsule solids are engine primitives, so for them it shapes the outline alone.
  const int32_t n = s.SegmentCount;
  s.DiscMesh = GlBuildDiscMesh(n);
  s.QuadMesh = GlPrimitiveMesh(PrimitiveType::Quad);
  s.CubeMesh = GlPrimitiveMesh(PrimitiveType::Cube);
  s.SphereMesh = GlPrimitiveMesh(PrimitiveType::Sphere);
  s.CylinderMesh = GlPrimitiveMesh(PrimitiveType::Cylinder);
  s.CapsuleMesh = GlPrimitiveMesh(PrimitiveType::Capsule);
  s.ConeMesh = GlBuildConeMesh(n);
  s.PyramidMesh = GlBuildPyramidMesh();
  s.BoneMesh = GlBuildBoneMesh();
  s.CircleOutline = GlBuildCircleOutline(n);
  s.QuadOutline = GlBuildQuadOutline();
  s.CubeOutline = GlBuildCubeOutline();
  s.SphereOutline = GlBuildSphereOutline(n);
  s.CylinderOutline = GlBuildCylinderOutline(n);
  s.CapsuleOutline = GlBuildCapsuleOutline(n);
  s.ConeOutline = GlBuildConeOutline(n);
  s.PyramidOutline = GlBuildPyramidOutline();
  s.BoneOutline = GlBuildBoneOutline();

  s.ScratchMesh = engine::Mesh::Create(std::string(L::kScratchMeshName));
}

void GlDrawBegin() {
  GlDrawState& s = GlDrawState::Instance();
  if (s.BatchOpen) {
    engine::Debug::Log(L::kBatchAlreadyOpen);
    return;
  }
  // Set-up comes before the camera test, so the materials and meshes are built even when no batch
  // opens.
  GlDrawInitialize();
  const Ref<engine::Camera> camera = GlDrawCurrentCamera();
  if (!camera) {
    // Camera-facing and screen-space drawing need a camera: no batch without one.
    engine::Debug::Log(L::kNoCamera);
    return;
  }
  // The pose is copied once, so moving the camera during the batch leaves these values as they
  // were. The flag is raised last, when everything that belongs to an open batch is in place.
  s.BatchCamera = camera;
  s.CameraPosition = camera->transform()->position();
  s.CameraRotation = camera->transform()->rotation();
  s.ScreenMapping = engine::ScreenToWorldMapping(*camera);
  s.BatchOpen = true;
}

void GlDrawEnd() {
  GlDrawState& s = GlDrawState::Instance();
  if (!s.BatchOpen) {
    engine::Debug::Log(L::kNoBatchToEnd);
    return;
  }
  // The primitive is closed while the camera is still bound. The screen mapping is not cleared;
  // the next batch that opens overwrites it.
  GlDrawSetMode(GlDrawMode::None);
  s.BatchCamera = Ref<engine::Camera>();
  s.CameraPosition = engine::Vector3::zero;
  s.CameraRotation = engine::Quaternion::identity;
  s.BatchOpen = false;
}

bool GlDrawNotInBatch() {
  if (GlDrawState::Instance().BatchOpen) return false;
  engine::Debug::Log(L::kNotInBatch);
  return true;
}

void GlDrawSetMode(GlDrawMode mode) {
  GlDrawState& s = GlDrawState::Instance();
  if (mode == s.CurrentMode) return;
  s.CurrentMode = mode;
  engine::GL::End();
  if (mode == GlDrawMode::None || !s.LineMaterial) return;
  // The pass must be set before GL.Begin, because the vertices that follow are drawn with the pass
  // active at that point.
  s.LineMaterial->SetPass(0);
  const int code = GlDrawModeCode(mode);
  // A code of 0 means the mode has no immediate-mode primitive, so the pass is set but nothing is
  // begun.
  if (code != 0) engine::GL::Begin(code);
}

Ref<engine::Camera> GlDrawCurrentCamera() {
  Ref<engine::Camera> camera = engine::Camera::current();
  return camera ? camera : engine::Camera::main();
}

void GlDrawSetDepthTest(bool on) {
  // Initialising first gives the setting materials to land on and keeps it from being lost: a
  // later first GlDrawBegin finds the scratch mesh and leaves the materials alone. A rebuild after
  // the scratch mesh is destroyed does bring back the starting values.
  GlDrawInitialize();
  GlDrawSetMode(GlDrawMode::None);
  const GlDrawState& s = GlDrawState::Instance();
  const int write = on ? 1 : 0;
  const int test = on ? kCompareLessEqual : kCompareAlways;
  SetDepth(s.LineMaterial, write, test);
  SetDepth(s.SolidMaterial, write, test);
}

void GlDrawSetSolidParamA(float value) {
  GlDrawInitialize();
  GlDrawSetMode(GlDrawMode::None);
  const GlDrawState& s = GlDrawState::Instance();
  if (s.SolidMaterial) s.SolidMaterial->SetFloat(L::kShading, value);
}

void GlDrawSetSolidParamB(float value) {
  // Out-of-range values move to the nearer end: 1.7 becomes 1 and -0.2 becomes 0.
  const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  GlDrawInitialize();
  GlDrawSetMode(GlDrawMode::None);
  const GlDrawState& s = GlDrawState::Instance();
  if (s.SolidMaterial) s.SolidMaterial->SetFloat(L::kCameraLight, clamped);
}

}  // namespace appweave
