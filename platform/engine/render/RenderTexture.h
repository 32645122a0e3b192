#pragma once
// A texture that cameras, GL, Graphics and command buffers draw into: 8-bit RGBA colour plus a
// float depth buffer (window depth, 0 near .. 1 far), both row 0 first (row 0 is v = 0). The
// buffers are made by Create (or on first use) and freed by Release or destruction; process-wide
// counters of both let tests check that pools and callers balance them. Main thread only.
//
// The temporary pool hands out a released texture of the same size and depth before it makes a
// new one. `active` is the texture ReadPixels and GL.Clear read and write; none means the screen
// framebuffer (see ScreenFramebuffer).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/render/TextureFormat.h"

namespace engine {

class RenderTexture final : public Texture {
 public:
  // Size in pixels (1..16,384 a side, otherwise ArgumentException) and depth-buffer bits (0, 16,
  // 24 or 32; the buffer is always there, the value is kept for callers). No buffers yet.
  RenderTexture(int width, int height, int depthBits,
                RenderTextureFormat format = RenderTextureFormat::Default);
  ~RenderTexture() override;

  static Ref<RenderTexture> Create(int width, int height, int depthBits,
                                   RenderTextureFormat format = RenderTextureFormat::Default);

  int width() const override { return width_; }
  int height() const override { return height_; }
  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }

  // Makes the buffers (colour transparent black, depth 1). Returns true (also when they exist).
  bool Create();
  bool IsCreated() const { return !color_.empty(); }
  // Frees the buffers; the next use makes them again.
  void Release();

  // The buffers, made first when needed.
  Color32* colorBuffer();
  float* depthBuffer();
  PixelView SampleView() const override;

  // Writes the colour buffer as a PNG (top row first), atomically; IOException when the path
  // cannot be written, ArgumentException when the texture has no buffers.
  void WritePng(const std::string& path) const;

  // Buffers made and freed since the process started (Release, destruction and pool trims count).
  static int64_t createdCount();
  static int64_t releasedCount();

  // A texture of the size and depth from the pool (a new one when none is free), and its return.
  // Returning a texture that did not come from the pool, or twice, is ignored. When a new one is
  // made, the free ones not handed out in the last 256 takes from the pool are destroyed.
  static Ref<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                         RenderTextureFormat format = RenderTextureFormat::Default);
  static void ReleaseTemporary(const Ref<RenderTexture>& texture);
  // Destroys the pooled textures not handed out (UnloadUnusedAssets calls it).
  static void ReleaseUnusedTemporaries();

  // Setting the active texture also makes it the graphics device's render target (none: the
  // screen), as the engine does.
  static const Ref<RenderTexture>& active();
  static void SetActive(Ref<RenderTexture> texture);
  // The pixels of the active texture, or of the screen framebuffer when none is active.
  static PixelView ActiveView();

 protected:
  void OnObjectDestroy() override { Release(); }

 private:
  int width_;
  int height_;
  int depth_;
  RenderTextureFormat format_;
  std::vector<Color32> color_;
  std::vector<float> depthBuffer_;
};

}  // namespace engine
