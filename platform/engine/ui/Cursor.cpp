/*
 * Keeps the last requested texture and hotspot in one shared state that the getters read, and
 * counts every SetCursor call, including those that pass a null texture or repeat the current one.
 */
#include "platform/engine/ui/Cursor.h"

namespace engine {

namespace {
struct CursorState {
  Ref<Texture2D> texture;
  Vector2 hotspot;
  int count = 0;
};
CursorState& State() {
  static CursorState state;
  return state;
}
}  // namespace

void Cursor::SetCursor(Ref<Texture2D> texture, Vector2 hotspot, CursorMode) {
  State().texture = std::move(texture);
  State().hotspot = hotspot;
  ++State().count;
}
const Ref<Texture2D>& Cursor::texture() { return State().texture; }
Vector2 Cursor::hotspot() { return State().hotspot; }
int Cursor::setCount() { return State().count; }

}  // namespace engine
