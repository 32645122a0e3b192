/*
 * Runs the GUI callbacks of the active behaviours and then draws the textures they and earlier
 * code recorded. Run is hooked in after the cameras, so the images land on top of the rendered
 * scene. DrawFrameTextures sets up a pixel projection, sends each command through DrawOne with one
 * shared material, and empties the list at the end.
 */
#include "platform/engine/gui/GUIPass.h"

#include <string>

#include "platform/engine/base/Screen.h"
#include "platform/engine/core/ActiveBehaviours.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/gui/GuiTextureShader.h"
#include "platform/engine/gui/ScaledTextureRects.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderPipeline.h"

namespace engine {

namespace {

// The pass's hook id (0: not installed) and material (main thread only).
int gHookId = 0;

// Created on first use and shared by all draws, so DrawOne has to set each property anew or a
// command would inherit values from the one before.
Material& PassMaterial() {
  static Ref<Material> material;
  if (!material) {
    material = Material::Create(internal::GuiTextureShader());
    material->SetName("GUITexture");
  }
  return *material;
}

void DrawOne(const GuiDrawCommand& command) {
  const Ref<Texture>& texture = command.texture;
  // Besides skipping missing images, this keeps the height from being zero in the division below.
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
  // The casts matter: a 100 × 200 image has aspect 0.5, where integer division would give 0.
  const float aspect = command.imageAspect > 0.0f
                           ? command.imageAspect
                           : static_cast<float>(texture->width()) / static_cast<float>(texture->height());
  const ScaledTextureRects rects = CalculateScaledTextureRects(command.position, command.scaleMode, aspect);
  const Rect& r = rects.screen;
  const Rect& uv = rects.source;
  Material& m = PassMaterial();
  m.SetMainTexture(texture);
  m.SetColor(command.color);
  // The fitted rectangle is passed, not the requested one, so borders and round corners follow the
  // image as it is actually placed.
  m.SetVector("_GuiRect", Vector4(r.x, r.y, r.width, r.height));
  m.SetVector("_GuiBorder", command.borderWidths);
  m.SetFloat("_GuiRadius", command.borderRadius);
  m.SetFloat("_GuiAlphaBlend", command.alphaBlend ? 1.0f : 0.0f);
  // Applied after the properties are set, so that the pass sees this command's values.
  m.SetPass(0);
  // GUI y runs down while the image's v runs up: the rectangle's top edge shows the image's top.
  GL::Begin(GL::QUADS);
  GL::Color(command.color);
  GL::TexCoord2(uv.xMin(), uv.yMax());
  GL::Vertex3(r.xMin(), r.yMin(), 0.0f);
  GL::TexCoord2(uv.xMax(), uv.yMax());
  GL::Vertex3(r.xMax(), r.yMin(), 0.0f);
  GL::TexCoord2(uv.xMax(), uv.yMin());
  GL::Vertex3(r.xMax(), r.yMax(), 0.0f);
  GL::TexCoord2(uv.xMin(), uv.yMin());
  GL::Vertex3(r.xMin(), r.yMax(), 0.0f);
  GL::End();
}

}  // namespace

void GUIPass::Install() {
  RenderPipeline::InstallRenderStep();
  // The id guards against a second hook, which would send the GUI callbacks twice a frame.
  if (gHookId == 0) gHookId = RenderPipeline::AddAfterCamerasHook(&GUIPass::Run);
}

bool GUIPass::installed() { return gHookId != 0; }

void GUIPass::Uninstall() {
  // Removes only the hook; the render step that Install set up stays. Clearing the id lets Install
  // add the hook again.
  if (gHookId != 0) RenderPipeline::RemoveAfterCamerasHook(gHookId);
  gHookId = 0;
}

void GUIPass::Run() {
  internal::ForEachActiveBehaviour([](MonoBehaviour& b) { b.SendGUI(); });
  DrawFrameTextures();
}

void GUIPass::DrawFrameTextures() {
  const std::vector<GuiDrawCommand>& textures = GUI::FrameTextures();
  if (textures.empty()) return;
  Graphics::SetRenderTarget(Ref<RenderTexture>());
  GL::PushMatrix();
  GL::LoadIdentity();
  // Bottom and top are swapped to make y run down: on an 800 × 600 screen, (0, 0) maps to the
  // top-left corner and (800, 600) to the bottom-right.
  GL::LoadProjectionMatrix(Matrix4x4::Ortho(0.0f, static_cast<float>(Screen::width()),
                                            static_cast<float>(Screen::height()), 0.0f, -1.0f, 1.0f));
  for (const GuiDrawCommand& command : textures) DrawOne(command);
  GL::PopMatrix();
  GraphicsDevice::Get().SetCurrentPass({}, 0);
  // Let go of the last image: the material would otherwise keep it alive.
  PassMaterial().SetMainTexture({});
  // Must come after the loop, since textures refers to this same list.
  GUI::ClearFrameTextures();
}

}  // namespace engine
