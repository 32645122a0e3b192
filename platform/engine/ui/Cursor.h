#pragma once
// The mouse cursor: SetCursor records what was asked (tests and scripts read it back); the
// player's window, when it has one, shows it from there.

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/Texture2D.h"

namespace engine {

enum class CursorMode { Auto, ForceSoftware };

class Cursor {
 public:
  Cursor() = delete;
  // texture: nullptr (missing Ref) for the system arrow. hotspot in pixels from the top-left.
  static void SetCursor(Ref<Texture2D> texture, Vector2 hotspot, CursorMode mode);
  static const Ref<Texture2D>& texture();
  static Vector2 hotspot();
  static int setCount();  // calls so far
};

}  // namespace engine
