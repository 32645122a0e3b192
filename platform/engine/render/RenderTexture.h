#pragma once
// A texture that a camera renders into. Plain data for now: its size in pixels and the depth
// buffer's bits; the pixels come with the rasteriser. Main thread only.

#include <memory>
#include <string>

#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class RenderTexture final : public Object {
 public:
  RenderTexture(int width, int height, int depthBits) : width_(width), height_(height), depth_(depthBits) {}

  static Ref<RenderTexture> Create(int width, int height, int depthBits) {
    return Ref<RenderTexture>(std::make_shared<RenderTexture>(width, height, depthBits));
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }

 private:
  int width_;
  int height_;
  int depth_;
};

}  // namespace engine
