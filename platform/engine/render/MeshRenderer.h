#pragma once
// Draws the game object's mesh with its transform. Plain data for now. Main thread only.

#include "platform/engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other) = default;
  ~MeshRenderer() override;
};

}  // namespace engine
