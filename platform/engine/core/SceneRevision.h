#pragma once
// A number that moves whenever something a camera can see may have changed: a transform, an
// object's activity or layer, a component added, enabled, disabled or destroyed, and (from the
// render module) renderers, meshes, materials, lights, lines and the shaders' global values. A
// camera remembers the number it drew at and draws again only once it has moved (with the
// camera's own settings and the textures it sampled: see render/CameraDrawRecord.h).
//
// Changes made while a camera draws do not move it: what a pipeline sets while drawing (a pass's
// material values, a blit's source) is the drawing's working state, set again each time it draws,
// and counting it would make every camera draw again the next frame. Bump may be called from any
// thread; the drawing scope is the main thread's.

#include <cstdint>

namespace engine {

class SceneRevision {
 public:
  SceneRevision() = delete;

  static std::uint64_t current();
  // Something a camera may see changed (ignored while a camera draws on this thread).
  static void Bump();

  // Open while a camera draws; nests.
  class DrawingScope {
   public:
    DrawingScope();
    ~DrawingScope();
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;
  };
};

}  // namespace engine
