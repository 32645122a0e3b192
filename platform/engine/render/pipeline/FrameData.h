#pragma once
// What the scriptable pipeline knows of the camera being rendered, as items of the frame data
// (ContextContainer): its textures (UniversalResourceData), the camera (UniversalCameraData),
// what its culling found (UniversalRenderingData) and its main light (UniversalLightData); and
// RenderingData, the view of them renderer features get.
//
// Textures: the back buffer is the camera's target texture, or the screen, imported for the frame
// (one texture holds colour and depth, so the colour and depth handles are the same). When a pass
// asks for an intermediate texture (requiresIntermediateTexture or any ConfigureInput), the camera
// draws into cameraColor (its size, colour and depth), copied into the back buffer at the end;
// the active textures are the ones drawn into now: the intermediate until that copy, the back
// buffer after it (isActiveTargetBackBuffer tells which).

#include <vector>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/pipeline/ContextContainer.h"
#include "platform/engine/render/pipeline/DrawingSettings.h"
#include "platform/engine/render/pipeline/RenderTextureDescriptor.h"
#include "platform/engine/render/pipeline/RendererList.h"
#include "platform/engine/render/pipeline/TextureHandle.h"

namespace engine {

class Camera;
class ScriptableRenderer;

struct UniversalResourceData final : ContextItem {
  void Reset() override { *this = UniversalResourceData(); }

  TextureHandle backBufferColor;
  TextureHandle backBufferDepth;
  TextureHandle cameraColor;  // the intermediate texture, when there is one
  TextureHandle cameraDepth;
  // After the opaques, for passes that asked for them (ConfigureInput Depth, Color); also the
  // global textures "_CameraDepthTexture" and "_CameraOpaqueTexture".
  TextureHandle cameraDepthTexture;
  TextureHandle cameraOpaqueTexture;
  TextureHandle activeColorTexture;
  TextureHandle activeDepthTexture;
  bool isActiveTargetBackBuffer = true;
};

struct UniversalCameraData final : ContextItem {
  void Reset() override { *this = UniversalCameraData(); }
  Matrix4x4 GetViewMatrix() const;
  Matrix4x4 GetProjectionMatrix() const;

  Camera* camera = nullptr;
  ScriptableRenderer* renderer = nullptr;
  // The camera's pixel size, colour format Default, 32 depth bits, one sample.
  RenderTextureDescriptor cameraTargetDescriptor;
  Rect pixelRect;
  int pixelWidth = 0;
  int pixelHeight = 0;
  // The camera covers its whole target.
  bool isDefaultViewport = true;
  SortingCriteria defaultOpaqueSortFlags = SortingCriteria::CommonOpaque;
  bool requiresDepthTexture = false;
  bool requiresOpaqueTexture = false;
  bool requiresIntermediateTexture = false;
};

struct UniversalRenderingData final : ContextItem {
  void Reset() override { *this = UniversalRenderingData(); }

  CullingResults cullResults;
  bool supportsDynamicBatching = false;
};

struct UniversalLightData final : ContextItem {
  void Reset() override { *this = UniversalLightData(); }

  // 0 when an enabled directional light lights the scene (the first), -1 otherwise.
  int mainLightIndex = -1;
};

// The frame data as renderer features see it while they add their passes.
struct RenderingData {
  ContextContainer& frameData;
  UniversalCameraData& cameraData;
  UniversalLightData& lightData;
  CullingResults& cullResults;
};

}  // namespace engine
